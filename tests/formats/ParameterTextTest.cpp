// A value's text as hosts show it, and the text a user types back.
#include "formats/ParameterText.h"

#include "formats/CoreValue.h"

#include <gtest/gtest.h>

#include <optional>

namespace Quavelle::Test {
namespace {

// One value and the exact text expected for it; `id` may lie past the last value, where no text
// exists.
struct FormatCase {
    std::uint32_t id;
    double value;
    const char* text;
};

class Formatted : public ::testing::TestWithParam<FormatCase> {};

// Compares the whole string, so the unit, the space before it and the number of decimals are all
// pinned.
TEST_P(Formatted, ReadsAsTheEditorShowsIt) {
    EXPECT_EQ(ParameterText::format(GetParam().id, GetParam().value), GetParam().text);
}

// 0.25 and 0.125 are exact in binary and lie halfway between two printable values, so they pin the
// rounding of ties to the even digit: "0.2" rather than "0.3", "0.12" rather than "0.13". An id of
// kCoreValueCount is one past the last and gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Values, Formatted,
    ::testing::Values(FormatCase{kParamRate, 1.0, "1.0 Hz"}, FormatCase{kParamRate, 0.25, "0.2 Hz"},
                      FormatCase{kParamDepth, 0.5, "0.50"},
                      FormatCase{kParamFeedback, 0.125, "0.12"},
                      FormatCase{kParamAdvanced, 1.0, "On"}, FormatCase{kParamAdvanced, 0.0, "Off"},
                      FormatCase{kParamBypass, 1.0, "On"}, FormatCase{kCoreValueCount, 1.0, ""}));

struct ParseCase {
    std::uint32_t id;
    const char* text;
    // Empty when the text must be refused.
    std::optional<double> value;
};

class Parsed : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parsed, NamesTheValueOrNothing) {
    const std::optional<double> value = ParameterText::parse(GetParam().id, GetParam().text);
    // Has to be fatal: going on after a mismatch would dereference an empty expected value below.
    ASSERT_EQ(value.has_value(), GetParam().value.has_value()) << GetParam().text;
    if (value) {
        EXPECT_DOUBLE_EQ(*value, *GetParam().value) << GetParam().text;
    }
}

// A finite number outside the range is pulled to its nearest end ("40 Hz" gives 10, "-3" gives 0),
// while a wrong unit, a word or a non-finite number gives nothing. Switches take on and off in
// either case, or a number: 0.7 counts as on.
INSTANTIATE_TEST_SUITE_P(
    Texts, Parsed,
    ::testing::Values(
        ParseCase{kParamRate, "2.5 Hz", 2.5}, ParseCase{kParamRate, " 2.5hz ", 2.5},
        ParseCase{kParamRate, "2.5", 2.5}, ParseCase{kParamRate, "40 Hz", 10.0},
        ParseCase{kParamRate, "2.5 kHz", std::nullopt}, ParseCase{kParamRate, "fast", std::nullopt},
        ParseCase{kParamRate, "", std::nullopt}, ParseCase{kParamRate, "nan", std::nullopt},
        ParseCase{kParamRate, "inf Hz", std::nullopt}, ParseCase{kParamMix, "0.75", 0.75},
        ParseCase{kParamMix, "-3", 0.0}, ParseCase{kParamMix, "0.75 Hz", std::nullopt},
        ParseCase{kParamAdvanced, "on", 1.0}, ParseCase{kParamAdvanced, "OFF", 0.0},
        ParseCase{kParamAdvanced, "0.7", 1.0}, ParseCase{kParamBypass, "Off", 0.0},
        ParseCase{kParamBypass, "maybe", std::nullopt},
        ParseCase{kCoreValueCount, "1", std::nullopt}));

// Every value's own text reads back as the value, to the digits it shows.
TEST(ParameterText, EveryValuesTextReadsBack) {
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id) {
        const ParamInfo& info = coreValueInfo(id);
        for (const double value : {double(info.min), double(info.defaultValue), double(info.max)}) {
            const std::string text = ParameterText::format(id, value);
            const std::optional<double> back = ParameterText::parse(id, text);
            ASSERT_TRUE(back) << info.identifier << " " << text;
            // Compares the texts and not the values, because formatting drops digits: 0.125 shows
            // as "0.12", reads back as 0.12, and shows as "0.12" again.
            EXPECT_EQ(ParameterText::format(id, *back), text) << info.identifier;
        }
    }
}

} // namespace
} // namespace Quavelle::Test
