/*
 * Runs SSValueFormat over a table of printf-style formats and checks whether each is accepted,
 * that the string is kept as given, and what text comes out. A refused format still yields text,
 * the value printed with two decimals. The separate tests cover the default format, a NUL inside
 * the string and texts longer than kMaxLength.
 */
#include "widgets/SSValueFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FormatCase {
    const char* format;
    double value;
    // Null where only the length is checked, which must then be exactly kMaxLength.
    const char* shown;
    bool accepted;
};

// Texts are exact: each is what the C library prints for that format and value.
const FormatCase kFormatCases[] = {
    {"%.2f", 0.5, "0.50", true},
    {"%.1f Hz", 1.0, "1.0 Hz", true},
    {"%.0f%%", 75.0, "75%", true},
    {"%% %.1f", 2.25, "% 2.2", true},
    {"%+08.3f", 0.75, "+000.750", true},
    {"%-6.1f|", 1.5, "1.5   |", true},
    {"%#.0f", 3.0, "3.", true},
    {"% .1e", 1500.0, " 1.5e+03", true},
    {"%E", 0.5, "5.000000E-01", true},
    {"%g dB", -6.0, "-6 dB", true},
    {"%G", 1e-10, "1E-10", true},
    {"%a", 1.0, "0x1p+0", true},
    {"%A", 1.0, "0X1P+0", true},
    {"%F", 2.0, "2.000000", true},
    {"%.f", 2.6, "3", true},
    {"%99.99f", 0.0, nullptr, true}, // the widest field accepted; its text is cut
    // Anything that is not exactly one floating conversion shows the value as "%.2f" does.
    {"%n", 0.5, "0.50", false},
    {"%.2f%n", 0.5, "0.50", false},
    {"%s", 0.5, "0.50", false},
    {"%d", 0.5, "0.50", false},
    {"%x", 0.5, "0.50", false},
    {"%p", 0.5, "0.50", false},
    {"%c", 0.5, "0.50", false},
    {"%.2f %.2f", 0.5, "0.50", false},
    {"%*f", 0.5, "0.50", false},
    {"%.*f", 0.5, "0.50", false},
    {"%1$f", 0.5, "0.50", false},
    {"%lf", 0.5, "0.50", false},
    {"%Lf", 0.5, "0.50", false},
    {"%'.2f", 0.5, "0.50", false},
    {"%100f", 0.5, "0.50", false},
    {"%.100f", 0.5, "0.50", false},
    {"%", 0.5, "0.50", false},
    {"%.2", 0.5, "0.50", false},
    {"value", 0.5, "0.50", false},
    {"", 0.5, "0.50", false},
    {"%%", 0.5, "0.50", false},
};

class ValueFormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ValueFormatCases, ShowsTheValueThroughAnAcceptedFormatOnly) {
    const FormatCase& c = GetParam();
    const SSValueFormat format(c.format);
    EXPECT_EQ(format.isAccepted(), c.accepted);
    // Holds for refused formats too: the fallback changes the text, not the stored format.
    EXPECT_EQ(format.format(), c.format);
    const std::string shown = format.stringForValue(c.value);
    if (c.shown) {
        EXPECT_EQ(shown, c.shown);
    } else {
        EXPECT_EQ(shown.size(), SSValueFormat::kMaxLength);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ValueFormatCases, ::testing::ValuesIn(kFormatCases));

TEST(ValueFormat, DefaultsToTwoDecimals) {
    const SSValueFormat format;
    EXPECT_EQ(format.format(), "%.2f");
    EXPECT_TRUE(format.isAccepted());
    // 0.125 is exact in binary, so it lies midway between 0.12 and 0.13 and rounds to the even
    // digit.
    EXPECT_EQ(format.stringForValue(0.125), "0.12");
}

TEST(ValueFormat, AConversionAfterAnEmbeddedNulIsStillRefused) {
    // The explicit length 7 counts four characters, the NUL and two more. Without it the string
    // would end at the NUL and read as a valid "%.1f".
    const SSValueFormat format(std::string("%.1f\0%n", 7));
    EXPECT_FALSE(format.isAccepted());
    EXPECT_EQ(format.stringForValue(0.5), "0.50");
}

TEST(ValueFormat, LongTextIsCutToTheBoundAsAPrefixOfTheFullText) {
    const std::string literal(200, 'x');
    const SSValueFormat format(literal + "%.3f");
    ASSERT_TRUE(format.isAccepted());
    const std::string shown = format.stringForValue(1.0);
    // The full text has 205 characters, 200 of x and then "1.000". The expected prefix comes from
    // the literal alone, so this needs kMaxLength to be at most 200.
    EXPECT_EQ(shown, literal.substr(0, SSValueFormat::kMaxLength));
}

TEST(ValueFormat, HugeValuesStayWithinTheBound) {
    const SSValueFormat format("%f");
    const std::string shown = format.stringForValue(1e300);
    EXPECT_EQ(shown.size(), SSValueFormat::kMaxLength);
    // The full text has 301 digits before the point; its start must survive the cut.
    EXPECT_EQ(shown.substr(0, 2), "10");
}

} // namespace
