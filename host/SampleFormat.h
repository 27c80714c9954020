#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Quavelle::Host {

// The sample encodings the tool writes; `--bits` names them as 16, 24 and 32f.
enum class SampleFormat { Int16, Int24, Float32 };

// Parses a `--bits` value; nothing for an unknown one.
std::optional<SampleFormat> parseSampleFormat(std::string_view bits);

// "16-bit", "24-bit" or "32-bit float".
std::string describeSampleFormat(SampleFormat format);

} // namespace Quavelle::Host
