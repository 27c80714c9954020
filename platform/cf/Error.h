#pragma once

#include "cf/Dictionary.h"
#include "cf/Object.h"
#include "cf/String.h"

#include <CoreFoundation/CFError.h>

#include <string_view>

// An error: a domain, a code and a dictionary of details.
struct __CFError final : Quavelle::CF::Object {
    static constexpr CFTypeID kTypeID = Quavelle::CF::kErrorTypeID;

    // +1 error; retains the domain and copies userInfo (which may be null).
    static __CFError* create(const __CFString& domain, CFIndex code,
                             const __CFDictionary* userInfo);
    // +1 error whose user info holds `description` under kCFErrorDescriptionKey.
    static __CFError* create(const __CFString& domain, CFIndex code, std::string_view description);

    const __CFString& domain() const noexcept { return *domain_; }
    CFIndex code() const noexcept { return code_; }
    const __CFDictionary& userInfo() const noexcept { return *userInfo_; }

    bool equals(const Object& other) const noexcept override;
    CFHashCode hash() const noexcept override;

private:
    __CFError(const __CFString& domain, CFIndex code, const __CFDictionary* userInfo);
    ~__CFError() override;

    const __CFString* domain_ = nullptr;
    CFIndex code_ = 0;
    const __CFDictionary* userInfo_ = nullptr;
};

namespace Quavelle::CF {
using Error = ::__CFError;
} // namespace Quavelle::CF
