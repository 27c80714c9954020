/*
 * Wraps a CFAbsoluteTime in a reference-counted object that has no setter for it.
 */
#pragma once

#include "cf/Object.h"

#include <CoreFoundation/CFDate.h>

// A point in time, in seconds relative to 2001-01-01 00:00:00 UTC.
struct __CFDate final : Quavelle::CF::Object {
    static constexpr CFTypeID kTypeID = Quavelle::CF::kDateTypeID;

    // The result is const, which still allows retain() and release(), as both are const members.
    static const __CFDate* create(CFAbsoluteTime time);

    CFAbsoluteTime time() const noexcept { return time_; }

    bool equals(const Object& other) const noexcept override;
    CFHashCode hash() const noexcept override;

private:
    explicit __CFDate(CFAbsoluteTime time) : Object(kTypeID), time_(time) {}
    ~__CFDate() override = default;

    CFAbsoluteTime time_ = 0.0;
};

namespace Quavelle::CF {
using Date = ::__CFDate;
} // namespace Quavelle::CF
