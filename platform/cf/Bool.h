/*
 * Represents a CFBoolean by shared objects obtained through of(), so no truth value needs
 * allocating or counting.
 */
#pragma once

#include "cf/Object.h"

#include <CoreFoundation/CFNumber.h>

// The two immortal objects kCFBooleanTrue and kCFBooleanFalse.
struct __CFBoolean final : Quavelle::CF::Object {
public:
    static constexpr CFTypeID kTypeID = Quavelle::CF::kBooleanTypeID;

    // Being constexpr, it allows constant initialisation, so the objects can be ready before
    // dynamic initialisers run.
    constexpr explicit __CFBoolean(bool value) noexcept
        : Object(kTypeID, ImmortalTag{}), value_(value) {}

    static const __CFBoolean* of(bool value) noexcept;

    bool value() const noexcept { return value_; }

    CFHashCode hash() const noexcept override { return value_ ? 1 : 0; }

private:
    bool value_ = false;
};

namespace Quavelle::CF {
using Bool = ::__CFBoolean;
} // namespace Quavelle::CF
