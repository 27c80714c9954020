/*
 * Checks how CFNumber stores, converts and compares numeric values, with CFBoolean at the end.
 * Most tests walk a table: each row supplies a source value and the expected outcome, and the
 * row's name or type is added to any failure message. Conversion results pass through convert,
 * which widens each target type into one Converted record. The cases cluster around limits where
 * precision or range runs out, such as 2^24, 2^53 and the ends of SInt64.
 */
#include "CFTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// NaN differs from everything, itself included, so results that should be NaN are tested with
// std::isnan and not with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

CFRef<CFNumberRef> integerNumber(SInt64 value) {
    return makeNumber(value);
}

CFRef<CFNumberRef> doubleNumber(double value) {
    return CFRef(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value), kCFAdopt);
}

// What CFNumberGetValue wrote, widened so one table can hold every target type.
struct Converted {
    // This is the return value of CFNumberGetValue. False does not mean that nothing was written:
    // a rounded or clamped value is still stored.
    bool exact = false;
    bool isFloat = false;
    SInt64 integer = 0;
    double real = 0;
};

// Reads the number as the given type and widens the result. The flag is recorded and not asserted,
// since many callers expect loss.
Converted convert(CFNumberRef number, CFNumberType type) {
    Converted out;
    // CFNumberGetValue writes as many bytes as the requested type has, so the value must be read
    // back through the member of that same width.
    union {
        SInt8 s8;
        SInt16 s16;
        SInt32 s32;
        SInt64 s64;
        Float32 f32;
        Float64 f64;
    } value{};
    out.exact = CFNumberGetValue(number, type, &value);
    switch (type) {
    case kCFNumberSInt8Type:
        out.integer = value.s8;
        break;
    // Types that share a case have the same width here: Short is read as 16 bits, Int as 32 and
    // Long as 64.
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        out.integer = value.s16;
        break;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        out.integer = value.s32;
        break;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
        out.integer = value.s64;
        break;
    case kCFNumberFloat32Type:
        out.isFloat = true;
        out.real = value.f32;
        break;
    // Types without a case of their own are read as Float64, so an integer type added to the table
    // needs a case above.
    default:
        out.isFloat = true;
        out.real = value.f64;
        break;
    }
    return out;
}

struct ConversionCase {
    const char* name;
    // Chooses the source: fromReal when true, otherwise fromInteger. The unused one is left at 0
    // in the table.
    bool fromFloat;
    SInt64 fromInteger;
    double fromReal;
    CFNumberType to;
    SInt64 expectedInteger; // for integer targets
    double expectedReal;    // for float targets
    bool exact;
};

TEST(CFNumber, ConversionsSaturateTruncateAndReportLoss) {
    // A double has 53 significant bits, so 2^53 + 1 is the first positive integer it cannot hold;
    // it rounds to 9007199254740992.
    constexpr SInt64 kTwo53 = SInt64{1} << 53;
    constexpr SInt64 kMax = std::numeric_limits<SInt64>::max();
    constexpr SInt64 kMin = std::numeric_limits<SInt64>::min();
    // Out-of-range values clamp to the nearest limit, so 300 becomes 127 as SInt8. Fractions are
    // cut toward zero, so -3.75 becomes -3 and not -4. A Float32 has 24 significant bits, so
    // 16777217 rounds to 16777216. Each of these reports false, though the stored value is still
    // checked.
    const ConversionCase cases[] = {
        {"300 to SInt8 saturates", false, 300, 0, kCFNumberSInt8Type, 127, 0, false},
        {"-129 to SInt8 saturates", false, -129, 0, kCFNumberSInt8Type, -128, 0, false},
        {"300 to SInt16", false, 300, 0, kCFNumberSInt16Type, 300, 0, true},
        {"300 to Float32", false, 300, 0, kCFNumberFloat32Type, 0, 300, true},
        {"2^53+1 to Float64 rounds", false, kTwo53 + 1, 0, kCFNumberFloat64Type, 0,
         9007199254740992.0, false},
        {"2^24+1 to Float32 rounds", false, (1 << 24) + 1, 0, kCFNumberFloat32Type, 0, 16777216.0,
         false},
        {"INT64_MAX to Float64 rounds", false, kMax, 0, kCFNumberFloat64Type, 0,
         9223372036854775808.0, false},
        {"3.75 to SInt32 truncates", true, 0, 3.75, kCFNumberSInt32Type, 3, 0, false},
        {"-3.75 to SInt32 truncates", true, 0, -3.75, kCFNumberSInt32Type, -3, 0, false},
        {"4.0 to SInt32", true, 0, 4.0, kCFNumberSInt32Type, 4, 0, true},
        {"1e20 to SInt32 saturates", true, 0, 1e20, kCFNumberSInt32Type, 2147483647, 0, false},
        {"-1e20 to SInt64 saturates", true, 0, -1e20, kCFNumberSInt64Type, kMin, 0, false},
        {"NaN to SInt32 is 0", true, 0, kNaN, kCFNumberSInt32Type, 0, 0, false},
        {"0.5 to Float32", true, 0, 0.5, kCFNumberFloat32Type, 0, 0.5, true},
        {"0.1 to Float32 rounds", true, 0, 0.1, kCFNumberFloat32Type, 0, static_cast<double>(0.1f),
         false},
        {"1e300 to Float32 overflows", true, 0, 1e300, kCFNumberFloat32Type, 0, kInf, false},
        {"infinity to Float32", true, 0, -kInf, kCFNumberFloat32Type, 0, -kInf, true},
        {"Short is 16 bits", false, 70000, 0, kCFNumberShortType, 32767, 0, false},
        {"Int is 32 bits", false, 70000, 0, kCFNumberIntType, 70000, 0, true},
        {"Long is 64 bits", false, kTwo53 + 1, 0, kCFNumberLongType, kTwo53 + 1, 0, true},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto number = c.fromFloat ? doubleNumber(c.fromReal) : integerNumber(c.fromInteger);
        const Converted out = convert(number.get(), c.to);
        EXPECT_EQ(out.exact, c.exact);
        if (out.isFloat) {
            // Exact comparison is intended, as the expected values are already rounded: 0.1 is
            // written as 0.1f widened back to double.
            EXPECT_EQ(out.real, c.expectedReal);
        } else {
            EXPECT_EQ(out.integer, c.expectedInteger);
        }
    }
    // This case stays out of the table because EXPECT_EQ would fail on NaN even when the result is
    // right.
    const Converted nan = convert(doubleNumber(kNaN).get(), kCFNumberFloat64Type);
    EXPECT_TRUE(nan.exact);
    EXPECT_TRUE(std::isnan(nan.real));
}

TEST(CFNumber, ReportsTheFixedSizeTypeItIsStoredAs) {
    // Types named after C types are reported under their fixed-size equivalents, so a number
    // created as Long answers as SInt64 with 8 bytes.
    const struct {
        CFNumberType created;
        CFNumberType reported;
        CFIndex size;
        bool isFloat;
    } cases[] = {
        {kCFNumberCharType, kCFNumberSInt8Type, 1, false},
        {kCFNumberShortType, kCFNumberSInt16Type, 2, false},
        {kCFNumberIntType, kCFNumberSInt32Type, 4, false},
        {kCFNumberLongType, kCFNumberSInt64Type, 8, false},
        {kCFNumberLongLongType, kCFNumberSInt64Type, 8, false},
        {kCFNumberCFIndexType, kCFNumberSInt64Type, 8, false},
        {kCFNumberFloatType, kCFNumberFloat32Type, 4, true},
        {kCFNumberDoubleType, kCFNumberFloat64Type, 8, true},
        {kCFNumberFloat32Type, kCFNumberFloat32Type, 4, true},
    };
    // CFNumberCreate reads as many bytes as the type is wide. Eight cover the widest row, and
    // all-zero bytes are a valid value for every type in the table.
    const unsigned char zeros[8] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.created);
        const auto number = CFRef(CFNumberCreate(nullptr, c.created, zeros), kCFAdopt);
        ASSERT_TRUE(number);
        EXPECT_EQ(CFNumberGetType(number.get()), c.reported);
        EXPECT_EQ(CFNumberGetByteSize(number.get()), c.size);
        EXPECT_EQ(CFNumberIsFloatType(number.get()), c.isFloat);
    }
    // Type 0 and the type just past kCFNumberMaxType are outside the valid range, and a null value
    // pointer leaves nothing to read. Each must return null.
    EXPECT_EQ(CFNumberCreate(nullptr, 0, zeros), nullptr);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberMaxType + 1, zeros), nullptr);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
}

TEST(CFNumber, ReadsEachCreationTypeAtItsWidth) {
    // Negative values reveal a wrong width or a lost sign: the single byte of -5 read as unsigned
    // would give 251. -300 needs more than 8 bits and -70000 more than 16, so reading too few
    // bytes would also change them.
    const SInt8 s8 = -5;
    const SInt16 s16 = -300;
    const SInt32 s32 = -70000;
    const Float32 f32 = 1.5f;
    SInt64 out = 0;
    ASSERT_TRUE(
        CFNumberGetValue(CFRef(CFNumberCreate(nullptr, kCFNumberSInt8Type, &s8), kCFAdopt).get(),
                         kCFNumberSInt64Type, &out));
    EXPECT_EQ(out, -5);
    ASSERT_TRUE(
        CFNumberGetValue(CFRef(CFNumberCreate(nullptr, kCFNumberSInt16Type, &s16), kCFAdopt).get(),
                         kCFNumberSInt64Type, &out));
    EXPECT_EQ(out, -300);
    ASSERT_TRUE(
        CFNumberGetValue(CFRef(CFNumberCreate(nullptr, kCFNumberSInt32Type, &s32), kCFAdopt).get(),
                         kCFNumberSInt64Type, &out));
    EXPECT_EQ(out, -70000);
    // 1.5 is exact in binary, so widening it from Float32 loses nothing and plain equality holds.
    double real = 0;
    ASSERT_TRUE(
        CFNumberGetValue(CFRef(CFNumberCreate(nullptr, kCFNumberFloat32Type, &f32), kCFAdopt).get(),
                         kCFNumberFloat64Type, &real));
    EXPECT_EQ(real, 1.5);
}

TEST(CFNumber, ComparesIntegersAndDoublesExactly) {
    constexpr SInt64 kTwo53 = SInt64{1} << 53;
    // Some rows would come out wrong if the integer were first converted to double: 2^53 + 1 would
    // round to 2^53, and INT64_MAX to 2^63, making both pairs look equal. NaN is ordered as equal
    // to itself and below -5, which keeps the order total.
    const struct {
        const char* name;
        CFRef<CFNumberRef> a;
        CFRef<CFNumberRef> b;
        CFComparisonResult expected;
    } cases[] = {
        {"1 = 1.0", integerNumber(1), doubleNumber(1.0), kCFCompareEqualTo},
        {"2^53+1 > 2^53 as double", integerNumber(kTwo53 + 1), doubleNumber(9007199254740992.0),
         kCFCompareGreaterThan},
        {"-1 < -0.5", integerNumber(-1), doubleNumber(-0.5), kCFCompareLessThan},
        {"3 > 2.5", integerNumber(3), doubleNumber(2.5), kCFCompareGreaterThan},
        {"INT64_MAX < 2^63", integerNumber(std::numeric_limits<SInt64>::max()),
         doubleNumber(9223372036854775808.0), kCFCompareLessThan},
        {"0 = -0.0", integerNumber(0), doubleNumber(-0.0), kCFCompareEqualTo},
        {"NaN = NaN", doubleNumber(kNaN), doubleNumber(kNaN), kCFCompareEqualTo},
        {"NaN below numbers", doubleNumber(kNaN), integerNumber(-5), kCFCompareLessThan},
        {"2 < 10", integerNumber(2), integerNumber(10), kCFCompareLessThan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFNumberCompare(c.a.get(), c.b.get(), nullptr), c.expected);
        // Swapping the operands must reverse the order. The results are -1, 0 and 1, so negation
        // expresses that and leaves equality at 0.
        EXPECT_EQ(CFNumberCompare(c.b.get(), c.a.get(), nullptr), -c.expected);
        // CFEqual must agree with the comparison, even for 1 and 1.0 or for two NaNs.
        EXPECT_EQ(CFEqual(c.a.get(), c.b.get()), c.expected == kCFCompareEqualTo);
        // Equal numbers need equal hashes to work as the same dictionary key. Unequal ones may
        // collide, so their hashes are not checked.
        if (c.expected == kCFCompareEqualTo) {
            EXPECT_EQ(CFHash(c.a.get()), CFHash(c.b.get()));
        }
    }
}

TEST(CFBoolean, TwoImmortalValues) {
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
    EXPECT_EQ(CFGetTypeID(kCFBooleanFalse), CFBooleanGetTypeID());
    const CFIndex count = CFGetRetainCount(kCFBooleanTrue);
    // No retain matches this release. An ordinary object would lose a reference, but the shared
    // constant must keep its count and stay usable.
    CFRelease(kCFBooleanTrue);
    EXPECT_EQ(CFGetRetainCount(kCFBooleanTrue), count);
    // True and the number 1 are of different CF types, so they are not equal even though both can
    // stand for one.
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, integerNumber(1).get()));
}

} // namespace
