#pragma once

#include "cf/Object.h"

#include <CoreFoundation/CFNumber.h>

// A number stored as a 64-bit integer or a double, remembering its fixed-size type.
struct __CFNumber final : Quavelle::CF::Object {
public:
    static constexpr CFTypeID kTypeID = Quavelle::CF::kNumberTypeID;

    // +1 number, or nullptr for an unknown type.
    static const __CFNumber* create(CFNumberType type, const void* value);
    static const __CFNumber* createInteger(SInt64 value);
    static const __CFNumber* createDouble(double value);

    // One of kCFNumberSInt8Type..SInt64Type, kCFNumberFloat32Type, kCFNumberFloat64Type.
    CFNumberType type() const noexcept { return type_; }
    bool isFloat() const noexcept { return isFloat_; }
    SInt64 integer() const noexcept { return integer_; }
    double real() const noexcept { return real_; }

    // Converts into the representation of `type`; false when information was lost or the type
    // is unknown.
    bool getValue(CFNumberType type, void* out) const noexcept;
    CFComparisonResult compare(const __CFNumber& other) const noexcept;

    bool equals(const Object& other) const noexcept override;
    CFHashCode hash() const noexcept override;

private:
    __CFNumber(CFNumberType type, SInt64 integer);
    __CFNumber(CFNumberType type, double real);
    ~__CFNumber() override = default;

    CFNumberType type_ = kCFNumberSInt64Type;
    bool isFloat_ = false;
    SInt64 integer_ = 0;
    double real_ = 0.0;
};

namespace Quavelle::CF {
using Number = ::__CFNumber;
} // namespace Quavelle::CF
