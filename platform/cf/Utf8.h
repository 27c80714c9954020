#pragma once

#include <CoreFoundation/CFBase.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Quavelle::CF::Utf8 {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValid(std::string_view text) noexcept;

bool isASCII(std::string_view text) noexcept;

// The length in UTF-16 code units of well-formed text.
CFIndex utf16Length(std::string_view text) noexcept;

// Decodes the code point at `pos` of well-formed text and advances `pos` past it.
char32_t decode(std::string_view text, std::size_t& pos) noexcept;

// Appends the UTF-8 form of a Unicode scalar value.
void append(std::string& out, char32_t codePoint);

// Well-formed text with each maximal invalid sequence replaced by U+FFFD.
std::string sanitized(std::string_view text);

} // namespace Quavelle::CF::Utf8
