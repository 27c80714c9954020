#pragma once

#include "cf/Object.h"

#include <CoreFoundation/CFString.h>

#include <string>
#include <string_view>

// An immutable string held as well-formed, NUL-terminated UTF-8.
struct __CFString final : Quavelle::CF::Object {
public:
    static constexpr CFTypeID kTypeID = Quavelle::CF::kStringTypeID;

    // +1 string; `utf8` must be well formed.
    static const __CFString* create(std::string_view utf8);
    // An immortal string (retain and release do nothing) with any invalid UTF-8 replaced by
    // U+FFFD; it is never freed.
    static const __CFString* createImmortal(std::string_view bytes);

    // An immortal string over an ASCII literal, for statically initialised constants.
    constexpr explicit __CFString(const char* asciiLiteral) noexcept
        : Object(kTypeID, ImmortalTag{}), bytes_(asciiLiteral),
          size_(std::char_traits<char>::length(asciiLiteral)),
          utf16Length_(static_cast<CFIndex>(size_)), ascii_(true), owned_(false) {}

    std::string_view utf8() const noexcept { return {bytes_, size_}; }
    const char* cString() const noexcept { return bytes_; }
    CFIndex utf16Length() const noexcept { return utf16Length_; }
    bool isASCII() const noexcept { return ascii_; }

    bool equals(const Object& other) const noexcept override;
    CFHashCode hash() const noexcept override;

private:
    explicit __CFString(std::string_view utf8);
    __CFString(std::string_view utf8, ImmortalTag);
    ~__CFString() override;
    template <class> friend union Quavelle::CF::Immortal;

    void adopt(std::string_view utf8);

    const char* bytes_ = nullptr;
    std::size_t size_ = 0;
    CFIndex utf16Length_ = 0;
    bool ascii_ = true;
    bool owned_ = false;
};

namespace Quavelle::CF {
using String = ::__CFString;
} // namespace Quavelle::CF
