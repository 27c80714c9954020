/*
 * Stores each number as either a 64-bit integer or a double, tagged with a canonical fixed-size
 * type, and builds the C number and boolean functions on top. Creation widens the caller's value
 * into that storage, and getValue narrows it back, reporting whether anything was lost.
 * Comparison, equality and hashing work on the stored value and ignore the type tag, so an SInt8 5
 * and a Float64 5.0 are equal and hash alike. The C functions check for null before they call into
 * the classes. The two boolean objects are static and shared by everyone.
 */
#include "cf/Bool.h"
#include "cf/Immortal.h"
#include "cf/Number.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// A double holds 2^63 exactly, but not the largest SInt64, which would round up to it. Range
// checks therefore use >= at the top and a strict < at the bottom, where -2^63 is itself a valid
// SInt64.
constexpr double kTwoTo63 = 9223372036854775808.0;

// The fixed-size type behind each C type, for this platform's data model (LP64).
CFNumberType canonicalType(CFNumberType type) noexcept {
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return kCFNumberSInt8Type;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return kCFNumberSInt16Type;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return kCFNumberSInt32Type;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return kCFNumberSInt64Type;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return kCFNumberFloat32Type;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return kCFNumberFloat64Type;
    default:
        // Zero matches none of the cases in the callers' switches, so an unknown type makes create
        // return null and getValue return false.
        return 0;
    }
}

// Copies bytes instead of dereferencing, so the caller's pointer needs no particular alignment. It
// must still point at sizeof(T) readable bytes.
template <class T> T read(const void* value) noexcept {
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

template <class T> void write(void* out, T value) noexcept {
    std::memcpy(out, &value, sizeof value);
}

// Integer of type T from an integer: saturated when out of range.
template <class T> bool integerFromInteger(SInt64 value, void* out) noexcept {
    // For SInt8, 300 is written as 127 and -200 as -128, both returning false, while 100 is
    // written unchanged and returns true.
    constexpr SInt64 kMin = std::numeric_limits<T>::min();
    constexpr SInt64 kMax = std::numeric_limits<T>::max();
    const SInt64 clamped = value < kMin ? kMin : (value > kMax ? kMax : value);
    write(out, static_cast<T>(clamped));
    return clamped == value;
}

// Integer of type T from a double: truncated towards zero, saturated, NaN as 0.
template <class T> bool integerFromDouble(double value, void* out) noexcept {
    // NaN fails both range comparisons below and would reach the cast to SInt64, which is
    // undefined for it.
    if (std::isnan(value)) {
        write(out, T{0});
        return false;
    }
    SInt64 truncated;
    bool exact = true;
    if (value < -kTwoTo63) {
        truncated = std::numeric_limits<SInt64>::min();
        exact = false;
    } else if (value >= kTwoTo63) {
        truncated = std::numeric_limits<SInt64>::max();
        exact = false;
    } else {
        truncated = static_cast<SInt64>(value);
        // Converting back exposes a dropped fraction: 3.7 becomes 3, and 3.0 differs from 3.7.
        exact = static_cast<double>(truncated) == value;
    }
    // The conversion stands on the left of && so that the output is written even when exact is
    // already false. For 300.5 into SInt8, 300 is saturated to 127 and the result is false.
    return integerFromInteger<T>(truncated, out) && exact;
}

// Whether `value` converted to double and back is `value`.
bool doubleHoldsInteger(SInt64 value, double asDouble) noexcept {
    // The largest SInt64 rounds up to 2^63, which cannot be cast back, so the bound is tested
    // first. No lower test is needed because the smallest SInt64 converts exactly.
    // 9007199254740993 becomes 9007199254740992.0 and yields false.
    return asDouble < kTwoTo63 && static_cast<SInt64>(asDouble) == value;
}

// NaN and infinities carry over and count as exact. A finite value beyond the float range becomes
// an infinity and is inexact; the explicit test keeps such values away from the cast.
float toFloat(double value, bool& exact) noexcept {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isnan(value)) {
        exact = true;
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (std::isinf(value)) {
        exact = true;
        return static_cast<float>(value);
    }
    if (value > kMax || value < -kMax) {
        exact = false;
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    }
    const auto result = static_cast<float>(value);
    exact = static_cast<double>(result) == value;
    return result;
}

// Orders an integer against a double exactly (no rounding of the integer).
CFComparisonResult compareIntegerToDouble(SInt64 integer, double real) noexcept {
    // Converting the integer to double instead would make 9007199254740993 equal to
    // 9007199254740992.0. Here the double is brought to an integer, once NaN and values outside
    // the SInt64 range are ruled out.
    if (std::isnan(real)) {
        return kCFCompareGreaterThan; // NaN sorts below every number
    }
    if (real < -kTwoTo63) {
        return kCFCompareGreaterThan;
    }
    if (real >= kTwoTo63) {
        return kCFCompareLessThan;
    }
    const auto truncated = static_cast<SInt64>(real);
    if (integer != truncated) {
        return integer < truncated ? kCFCompareLessThan : kCFCompareGreaterThan;
    }
    const auto whole = static_cast<double>(truncated);
    if (real == whole) {
        return kCFCompareEqualTo;
    }
    // The whole parts are equal, so the fraction decides. 3 against 3.5 is less, and -3 against
    // -3.5 is greater because -3.5 truncates to -3.
    return real > whole ? kCFCompareLessThan : kCFCompareGreaterThan;
}

CFComparisonResult flipped(CFComparisonResult result) noexcept {
    // Negation works because less, equal and greater are -1, 0 and 1.
    return -result;
}

} // namespace

using namespace Quavelle::CF;

// The two constructors decide which field counts: integer_ here, real_ in the one below, with
// isFloat_ telling them apart. They store the type as given, so callers pass a canonical one.
__CFNumber::__CFNumber(CFNumberType type, SInt64 integer)
    : Object(kTypeID), type_(type), integer_(integer) {}

__CFNumber::__CFNumber(CFNumberType type, double real)
    : Object(kTypeID), type_(type), isFloat_(true), real_(real) {}

// The stored type is the canonical one, so a number created as kCFNumberIntType reports
// kCFNumberSInt32Type. The value pointer must be non-null; CFNumberCreate checks that.
const Number* Number::create(CFNumberType type, const void* value) {
    switch (canonicalType(type)) {
    case kCFNumberSInt8Type:
        return new __CFNumber(kCFNumberSInt8Type, SInt64{read<SInt8>(value)});
    case kCFNumberSInt16Type:
        return new __CFNumber(kCFNumberSInt16Type, SInt64{read<SInt16>(value)});
    case kCFNumberSInt32Type:
        return new __CFNumber(kCFNumberSInt32Type, SInt64{read<SInt32>(value)});
    case kCFNumberSInt64Type:
        return new __CFNumber(kCFNumberSInt64Type, read<SInt64>(value));
    case kCFNumberFloat32Type:
        return new __CFNumber(kCFNumberFloat32Type, double{read<Float32>(value)});
    case kCFNumberFloat64Type:
        return new __CFNumber(kCFNumberFloat64Type, read<Float64>(value));
    default:
        return nullptr;
    }
}

const Number* Number::createInteger(SInt64 value) {
    return new __CFNumber(kCFNumberSInt64Type, value);
}

const Number* Number::createDouble(double value) {
    return new __CFNumber(kCFNumberFloat64Type, value);
}

// Returns true only if the value survived unchanged. For a known type the nearest or saturated
// value is written even when the result is false; for an unknown type the output is left
// untouched.
bool Number::getValue(CFNumberType type, void* out) const noexcept {
    const CFNumberType target = canonicalType(type);
    if (target == kCFNumberFloat32Type || target == kCFNumberFloat64Type) {
        double value = real_;
        bool exact = true;
        if (!isFloat_) {
            value = static_cast<double>(integer_);
            exact = doubleHoldsInteger(integer_, value);
        }
        if (target == kCFNumberFloat64Type) {
            write(out, value);
            return exact;
        }
        bool floatExact = true;
        const float result = toFloat(value, floatExact);
        write(out, result);
        // An integer passes through two roundings, and both must be exact. 9007199254740993 first
        // becomes 9007199254740992.0, which a float holds exactly, so floatExact alone would
        // wrongly report success.
        if (!isFloat_) {
            // Judge against the integer itself, not its double rounding.
            return exact && floatExact;
        }
        return floatExact;
    }
    switch (target) {
    case kCFNumberSInt8Type:
        return isFloat_ ? integerFromDouble<SInt8>(real_, out)
                        : integerFromInteger<SInt8>(integer_, out);
    case kCFNumberSInt16Type:
        return isFloat_ ? integerFromDouble<SInt16>(real_, out)
                        : integerFromInteger<SInt16>(integer_, out);
    case kCFNumberSInt32Type:
        return isFloat_ ? integerFromDouble<SInt32>(real_, out)
                        : integerFromInteger<SInt32>(integer_, out);
    case kCFNumberSInt64Type:
        return isFloat_ ? integerFromDouble<SInt64>(real_, out)
                        : integerFromInteger<SInt64>(integer_, out);
    default:
        return false;
    }
}

// Mixed pairs go through compareIntegerToDouble, which expects the integer first; when the integer
// is on the right, the result is flipped.
CFComparisonResult Number::compare(const Number& other) const noexcept {
    if (!isFloat_ && !other.isFloat_) {
        if (integer_ == other.integer_) {
            return kCFCompareEqualTo;
        }
        return integer_ < other.integer_ ? kCFCompareLessThan : kCFCompareGreaterThan;
    }
    if (!isFloat_) {
        return compareIntegerToDouble(integer_, other.real_);
    }
    if (!other.isFloat_) {
        return flipped(compareIntegerToDouble(other.integer_, real_));
    }
    // NaN equals NaN and sorts below everything else. This keeps the order usable for sorting and
    // lets a NaN key be found again.
    const bool nanA = std::isnan(real_);
    const bool nanB = std::isnan(other.real_);
    if (nanA || nanB) {
        return nanA == nanB ? kCFCompareEqualTo
                            : (nanA ? kCFCompareLessThan : kCFCompareGreaterThan);
    }
    if (real_ == other.real_) {
        return kCFCompareEqualTo;
    }
    return real_ < other.real_ ? kCFCompareLessThan : kCFCompareGreaterThan;
}

bool Number::equals(const Object& other) const noexcept {
    // The cast is unchecked, so callers must pass another Number.
    return compare(static_cast<const Number&>(other)) == kCFCompareEqualTo;
}

CFHashCode Number::hash() const noexcept {
    // Equal numbers hash alike: a double with an integral value hashes as that integer.
    SInt64 integral = integer_;
    if (isFloat_) {
        // All NaNs compare equal whatever their bits, so they need one common hash.
        if (std::isnan(real_)) {
            return 0x7FF8;
        }
        // Fractions, infinities and values outside the SInt64 range cannot equal a stored integer,
        // so hashing their bits is enough. -0.0 does not enter here: it becomes integer 0 and
        // hashes like 0.0, which it equals.
        if (!(real_ >= -kTwoTo63 && real_ < kTwoTo63) || std::trunc(real_) != real_) {
            std::uint64_t bits;
            std::memcpy(&bits, &real_, sizeof bits);
            return static_cast<CFHashCode>(bits * 0x9E3779B97F4A7C15ull);
        }
        integral = static_cast<SInt64>(real_);
    }
    return static_cast<CFHashCode>(static_cast<std::uint64_t>(integral) * 0x9E3779B97F4A7C15ull);
}

namespace {
// constinit guarantees these exist before any dynamic initializer runs, so start-up code elsewhere
// can already use the boolean constants.
constinit Quavelle::CF::Immortal<Bool> gTrue(true);
constinit Quavelle::CF::Immortal<Bool> gFalse(false);
} // namespace

const __CFBoolean* __CFBoolean::of(bool value) noexcept {
    // Returns the same objects as kCFBooleanTrue and kCFBooleanFalse, so booleans can be compared
    // by pointer.
    return value ? &gTrue.object : &gFalse.object;
}

extern "C" {

const CFBooleanRef kCFBooleanTrue = &gTrue.object;
const CFBooleanRef kCFBooleanFalse = &gFalse.object;

CFTypeID CFBooleanGetTypeID(void) {
    return Bool::kTypeID;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    const Bool* value = cast<Bool>(boolean);
    return value != nullptr && value->value();
}

CFTypeID CFNumberGetTypeID(void) {
    return Number::kTypeID;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
    return valuePtr != nullptr ? Number::create(theType, valuePtr) : nullptr;
}

CFNumberType CFNumberGetType(CFNumberRef number) {
    const Number* value = cast<Number>(number);
    return value != nullptr ? value->type() : 0;
}

CFIndex CFNumberGetByteSize(CFNumberRef number) {
    // Only canonical types are listed because create stores no others. A null number has type 0
    // and gives size 0.
    switch (CFNumberGetType(number)) {
    case kCFNumberSInt8Type:
        return 1;
    case kCFNumberSInt16Type:
        return 2;
    case kCFNumberSInt32Type:
    case kCFNumberFloat32Type:
        return 4;
    case kCFNumberSInt64Type:
    case kCFNumberFloat64Type:
        return 8;
    default:
        return 0;
    }
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    const Number* value = cast<Number>(number);
    return value != nullptr && value->isFloat();
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
    const Number* value = cast<Number>(number);
    return value != nullptr && valuePtr != nullptr && value->getValue(theType, valuePtr);
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*) {
    const Number* a = cast<Number>(number);
    const Number* b = cast<Number>(otherNumber);
    // Null sorts below any number, and two nulls are equal.
    if (a == nullptr || b == nullptr) {
        return a == b ? kCFCompareEqualTo
                      : (a == nullptr ? kCFCompareLessThan : kCFCompareGreaterThan);
    }
    return a->compare(*b);
}

} // extern "C"
