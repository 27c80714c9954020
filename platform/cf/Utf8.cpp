/*
 * Validates, measures, decodes, encodes and repairs UTF-8. The strict rules sit in one helper that
 * measures a single sequence; validation and repair step through text with it. The UTF-16 count
 * and the decoder skip those checks and rely on well-formed input, so unknown bytes must be
 * validated or repaired first.
 */
#include "cf/Utf8.h"

namespace Quavelle::CF::Utf8 {
namespace {

// Length of the well-formed sequence starting at `pos`, or 0 when it is not well formed.
std::size_t sequenceLength(std::string_view text, std::size_t pos) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    // The bounds test comes first, so a sequence cut off by the end of the text counts as
    // malformed instead of being read past.
    const auto continuation = [&](std::size_t i) {
        return pos + i < text.size() && (byte(i) & 0xC0) == 0x80;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes. They fall
    // through to 0, as do stray continuation bytes and leads above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) {
            return 0;
        }
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F)) {
            return 0; // overlong, or a UTF-16 surrogate
        }
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) {
            return 0;
        }
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F)) {
            return 0; // overlong, or above U+10FFFF
        }
        return 4;
    }
    return 0;
}

} // namespace

bool isValid(std::string_view text) noexcept {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = sequenceLength(text, pos);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

bool isASCII(std::string_view text) noexcept {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Counts lead bytes and skips continuation bytes: C3 A9 F0 9F 98 80 is one two-byte and one
// four-byte sequence, so 1 + 2 = 3 units.
CFIndex utf16Length(std::string_view text) noexcept {
    CFIndex units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1; // four-byte sequences need a surrogate pair
        }
    }
    return units;
}

// Trusts the lead byte for the length and checks no bounds, so `pos` must be at the start of a
// complete sequence. For E2 82 AC the value goes 0x2, 0x82, 0x20AC, and `pos` advances by 3.
char32_t decode(std::string_view text, std::size_t& pos) noexcept {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        value = lead & 0x1F;
    }
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    }
    pos += length;
    return value;
}

// The caller must pass a scalar value, as surrogates and values above U+10FFFF are not refused.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void append(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Valid sequences are copied unchanged. A bad byte and the continuation bytes after it become one
// U+FFFD, so E2 82 41 turns into a single replacement followed by 'A'.
std::string sanitized(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = sequenceLength(text, pos);
        if (length != 0) {
            out.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        // The replacement takes three bytes, so the result can outgrow the reserved size.
        append(out, U'\uFFFD');
        // Skip the lead byte and any continuation bytes that belonged to it.
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) {
            ++pos;
        }
    }
    return out;
}

} // namespace Quavelle::CF::Utf8
