#pragma once

#include "vst3/interfaces/Base.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Quavelle::VST3 {

// Text between the project's UTF-8 and the format's fixed-size fields.
class Utf16 {
public:
    // text into a field of `capacity` UTF-16 units, cut at a character's end to fit, always
    // terminated.
    static void copy(std::string_view text, char16* field, std::size_t capacity);
    // The same for the format's ASCII fields (class names, categories): UTF-8 kept as it is, cut
    // to fit at a character's end.
    static void copy(std::string_view text, char* field, std::size_t capacity);
    // The text up to the terminator or `capacity` units, as UTF-8; an unpaired surrogate reads
    // as U+FFFD.
    static std::string toUtf8(const char16* text, std::size_t capacity);
};

} // namespace Quavelle::VST3
