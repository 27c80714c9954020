/*
 * Strings are held as NUL-terminated UTF-8 but measured and compared in UTF-16 units, as the
 * CFString API expects. Text from callers is checked first, by decodeBytes or after formatting,
 * and then copied by String::create, so the other functions can rely on valid UTF-8. Constant
 * strings take a separate route through a shared table and are repaired instead of refused.
 */
#include "cf/ConstantStrings.h"
#include "cf/String.h"
#include "cf/Utf8.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Quavelle::CF;
namespace Utf8 = Quavelle::CF::Utf8;

__CFString::__CFString(std::string_view text) : Object(kTypeID) {
    adopt(text);
}

__CFString::__CFString(std::string_view text, ImmortalTag) : Object(kTypeID, ImmortalTag{}) {
    adopt(text);
}

// The terminator is stored but not counted in size_, so cString can hand out the bytes directly.
// Both lengths are kept because they differ: "é" is 2 bytes and 1 unit, an emoji such as U+1F600 4
// bytes and 2 units.
void __CFString::adopt(std::string_view text) {
    char* storage = new char[text.size() + 1];
    std::memcpy(storage, text.data(), text.size());
    storage[text.size()] = '\0';
    bytes_ = storage;
    size_ = text.size();
    utf16Length_ = Utf8::utf16Length(text);
    ascii_ = Utf8::isASCII(text);
    owned_ = true;
}

// Only storage allocated by adopt is deleted; owned_ is what marks it.
__CFString::~__CFString() {
    if (owned_) {
        delete[] bytes_;
    }
}

const __CFString* __CFString::create(std::string_view text) {
    return new __CFString(text);
}

// This route has no failure result, so invalid bytes are sanitized to keep the rule that stored
// text is valid UTF-8.
const __CFString* __CFString::createImmortal(std::string_view bytes) {
    if (Utf8::isValid(bytes)) {
        return new __CFString(bytes, ImmortalTag{});
    }
    return new __CFString(Utf8::sanitized(bytes), ImmortalTag{});
}

// The cast is unchecked, so `other` must already be known to be a string. Bytes are compared
// without normalisation: a precomposed "é" differs from "e" plus a combining accent.
bool __CFString::equals(const Object& other) const noexcept {
    return utf8() == static_cast<const String&>(other).utf8();
}

CFHashCode __CFString::hash() const noexcept {
    // FNV-1a over the UTF-8 bytes; equal strings have equal bytes.
    CFHashCode value = 14695981039346656037ull;
    // Without the cast to unsigned char, a byte such as 0xC3 could be sign-extended where char is
    // signed and flip the upper bits of the hash.
    for (const char c : utf8()) {
        value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return value;
}

namespace {

// The text in `encoding` as UTF-8, or false when the bytes are not valid in that encoding.
bool decodeBytes(std::string_view bytes, CFStringEncoding encoding, std::string_view& text) {
    // ASCII is a subset of UTF-8, so neither case converts anything. `text` views the caller's
    // bytes and must be copied before they go away.
    switch (encoding) {
    case kCFStringEncodingUTF8:
        text = bytes;
        return Utf8::isValid(bytes);
    case kCFStringEncodingASCII:
        text = bytes;
        return Utf8::isASCII(bytes);
    default:
        return false;
    }
}

// Walks a string's UTF-16 code units in order.
class Utf16Reader {
public:
    explicit Utf16Reader(std::string_view text) : text_(text) {}

    // Zero can stand for "nothing pending" because a stored low surrogate is at least 0xDC00.
    bool atEnd() const { return pending_ == 0 && pos_ >= text_.size(); }

    UniChar next() {
        if (pending_ != 0) {
            const UniChar unit = pending_;
            pending_ = 0;
            return unit;
        }
        const char32_t codePoint = Utf8::decode(text_, pos_);
        if (codePoint < 0x10000) {
            return static_cast<UniChar>(codePoint);
        }
        // U+1F600 gives offset 0xF600, so 0xD83D is returned now and 0xDE00 is kept for the next
        // call.
        const char32_t offset = codePoint - 0x10000;
        pending_ = static_cast<UniChar>(0xDC00 + (offset & 0x3FF));
        return static_cast<UniChar>(0xD800 + (offset >> 10));
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    UniChar pending_ = 0;
};

// Whether a printf format has an object conversion (%@), which C's formatting cannot do.
bool hasObjectConversion(std::string_view format) {
    constexpr std::string_view kSpecChars = "0123456789#-+ '.*$hlLqjzt";
    for (std::size_t at = format.find('%'); at != std::string_view::npos;
         at = format.find('%', at)) {
        std::size_t end = at + 1;
        while (end < format.size() && kSpecChars.find(format[end]) != std::string_view::npos) {
            ++end;
        }
        if (end < format.size() && format[end] == '@') {
            return true;
        }
        // Continuing past the conversion character makes "%%@" a literal percent sign and an @,
        // while "%1$@" is caught above. After a trailing '%' this lies beyond the end, where find
        // returns npos.
        at = end + 1;
    }
    return false;
}

UniChar foldASCII(UniChar unit) {
    return unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit;
}

} // namespace

extern "C" {

CFTypeID CFStringGetTypeID(void) {
    return String::kTypeID;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    if (cStr == nullptr) {
        return nullptr;
    }
    std::string_view text;
    if (!decodeBytes(cStr, encoding, text)) {
        return nullptr;
    }
    return String::create(text);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
    if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) {
        return nullptr;
    }
    std::string_view raw(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(numBytes));
    // With the flag set, EF BB BF 41 becomes "A", of length 1; without it the mark stays as a
    // character and the length is 2.
    if (isExternalRepresentation && encoding == kCFStringEncodingUTF8 &&
        raw.starts_with("\xEF\xBB\xBF")) {
        raw.remove_prefix(3);
    }
    std::string_view text;
    if (!decodeBytes(raw, encoding, text)) {
        return nullptr;
    }
    return String::create(text);
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CFStringRef result =
        CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, arguments);
    va_end(arguments);
    return result;
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef,
                                                 CFStringRef format, va_list arguments) {
    const String* formatString = cast<String>(format);
    if (formatString == nullptr || hasObjectConversion(formatString->utf8())) {
        return nullptr;
    }
    // vsnprintf uses up the list it is given, so measuring works on a copy and `arguments` is left
    // for the real pass.
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, formatString->cString(), measuring);
    va_end(measuring);
    if (length < 0) {
        return nullptr;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, formatString->cString(), arguments);
    // Arguments can bring in invalid text even when the format is valid: "%.1s" cuts "é" after its
    // first byte.
    if (!Utf8::isValid(text)) {
        return nullptr;
    }
    return String::create(text);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
    const String* string = cast<String>(theString);
    if (string == nullptr) {
        return nullptr;
    }
    string->retain();
    return theString;
}

CFIndex CFStringGetLength(CFStringRef theString) {
    const String* string = cast<String>(theString);
    return string != nullptr ? string->utf16Length() : 0;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    if (length < 0) {
        return kCFNotFound;
    }
    switch (encoding) {
    // The result leaves out the terminator: 5 units give 15, so CFStringGetCString needs a buffer
    // of 16.
    case kCFStringEncodingUTF8:
        // Three bytes per unit covers surrogate pairs too (four bytes for two units).
        return length <= LONG_MAX / 3 ? length * 3 : CFIndex{kCFNotFound};
    case kCFStringEncodingASCII:
        return length;
    default:
        return kCFNotFound;
    }
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    const String* string = cast<String>(theString);
    if (string == nullptr || buffer == nullptr || bufferSize <= 0) {
        return false;
    }
    if (encoding == kCFStringEncodingASCII ? !string->isASCII()
                                           : encoding != kCFStringEncodingUTF8) {
        return false;
    }
    const std::string_view text = string->utf8();
    // The terminator needs a byte too, so 5 bytes of text require a bufferSize of 6. On failure
    // the buffer is left untouched.
    if (text.size() >= static_cast<std::size_t>(bufferSize)) {
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
    const String* string = cast<String>(theString);
    if (string == nullptr) {
        return nullptr;
    }
    if (encoding == kCFStringEncodingUTF8 ||
        (encoding == kCFStringEncodingASCII && string->isASCII())) {
        return string->cString();
    }
    return nullptr;
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions) {
    const String* first = cast<String>(theString1);
    const String* second = cast<String>(theString2);
    // A null string compares as empty. Going by units, not bytes, affects the order: U+1F600
    // starts with 0xD83D and sorts before U+FF5E, though its UTF-8 bytes are greater.
    Utf16Reader a(first != nullptr ? first->utf8() : std::string_view{});
    Utf16Reader b(second != nullptr ? second->utf8() : std::string_view{});
    const bool fold = (compareOptions & kCFCompareCaseInsensitive) != 0;
    while (!a.atEnd() && !b.atEnd()) {
        UniChar x = a.next();
        UniChar y = b.next();
        if (fold) {
            x = foldASCII(x);
            y = foldASCII(y);
        }
        if (x != y) {
            return x < y ? kCFCompareLessThan : kCFCompareGreaterThan;
        }
    }
    if (a.atEnd() && b.atEnd()) {
        return kCFCompareEqualTo;
    }
    // One string is a prefix of the other here, and the shorter sorts first: "ab" before "abc".
    return a.atEnd() ? kCFCompareLessThan : kCFCompareGreaterThan;
}

CFStringRef __CFStringMakeConstantString(const char* cStr) {
    // Equal text yields the same pointer on each call, and the caller owes no release.
    return Quavelle::CF::ConstantStrings::shared().get(cStr != nullptr ? cStr : "");
}

} // extern "C"
