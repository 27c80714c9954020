/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, for fields of fixed size. Both
 * copies share the decoder and cut only between the characters it finds, ending the field with a
 * zero.
 */
#include "vst3/Utf16.h"

namespace Quavelle::VST3 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at text[at], and where the next one starts; bytes that are no
// UTF-8 read as U+FFFD, one at a time.
char32_t decodeUtf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    // A byte from 0x80 to 0xBF can only continue a character, so as a lead it gives -1.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4 || at + std::size_t(extra) > text.size())
        return kReplacement;
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes.
    char32_t point = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        const auto next = static_cast<unsigned char>(text[at + std::size_t(i)]);
        // Here at has moved past the lead only, so the next call tries this byte as a start of its
        // own.
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        point = (point << 6) | (next & 0x3F);
    }
    at += std::size_t(extra);
    return point;
}

void appendUtf8(std::string& text, char32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

} // namespace

void Utf16::copy(std::string_view text, char16* field, std::size_t capacity) {
    if (capacity == 0)
        return;
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size();) {
        char32_t point = decodeUtf8(text, at);
        // The decoder can still produce surrogates (ED A0 80 gives U+D800) and values above
        // U+10FFFF, which UTF-16 cannot carry as characters.
        if (point > 0x10FFFF || isHighSurrogate(point) || isLowSurrogate(point))
            point = kReplacement;
        const std::size_t units = point >= 0x10000 ? 2 : 1;
        // One unit stays free for the terminator, and a pair goes in whole or not at all. A
        // capacity of 3 holds two single units or one pair.
        if (used + units >= capacity)
            break;
        if (units == 2) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten 0x200
            // give 0xDE00.
            field[used++] = static_cast<char16>(0xD800 + ((point - 0x10000) >> 10));
            field[used++] = static_cast<char16>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            field[used++] = static_cast<char16>(point);
        }
    }
    field[used] = 0;
}

void Utf16::copy(std::string_view text, char* field, std::size_t capacity) {
    if (capacity == 0)
        return;
    // Up to the end of the last whole character that leaves room for the terminator.
    std::size_t fits = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Called only to advance at; the bytes themselves are copied unchanged.
        decodeUtf8(text, at);
        if (at >= capacity)
            break;
        fits = at;
    }
    text.copy(field, fits);
    field[fits] = 0;
}

std::string Utf16::toUtf8(const char16* text, std::size_t capacity) {
    std::string result;
    // The capacity bounds the scan, so a full field without a terminator is read no further than
    // its end.
    for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) {
        char32_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < capacity && isLowSurrogate(text[i + 1])) {
            // Reverses the split in copy: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // A surrogate without its partner has no valid UTF-8 form.
            unit = kReplacement;
        }
        appendUtf8(result, unit);
    }
    return result;
}

} // namespace Quavelle::VST3
