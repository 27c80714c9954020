// The state bytes every format we own saves and opens: what a later release must still read,
// and what is refused whole.
#include "formats/PluginState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Quavelle::Test {
namespace {

// Includes fractions that have no short exact decimal form, such as 0.333333343f, which needs nine
// significant digits to come back as the same float. An encoder that printed fewer would fail the
// round trip.
CoreValues someValues() {
    CoreValues values = defaultCoreValues();
    values[kParamRate] = 3.14159274f;
    values[kParamDepth] = 0.1f;
    values[kParamFeedback] = 0.333333343f;
    values[kParamAdvanced] = 1.0f;
    values[kParamBypass] = 1.0f;
    return values;
}

TEST(PluginState, ReadsBackBitForBit) {
    const CoreValues values = someValues();
    const auto decoded = PluginState::decode(PluginState::encode(values));
    ASSERT_TRUE(decoded);
    // Compares floats exactly, so losing even the last bit in the text fails.
    EXPECT_EQ(*decoded, values);
}

TEST(PluginState, NamesItsVersionAndEveryValueBySymbol) {
    const std::string text = PluginState::encode(defaultCoreValues());
    EXPECT_TRUE(text.starts_with("Quavelle state 1\n")) << text;
    // The leading newline and the trailing "=" anchor the search to a whole symbol at the start of
    // a line, so one that merely ends another symbol does not count. The header comes first, so a
    // newline precedes even the first value.
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id)
        EXPECT_NE(text.find("\n" + std::string(coreValueInfo(id).identifier) + "="),
                  std::string::npos)
            << coreValueInfo(id).identifier;
}

// A session saved before a parameter existed lacks its line; one from a later release may
// name a parameter this one does not have, and bring values from a wider range.
TEST(PluginState, OlderAndLaterReleasesStateStillOpens) {
    // Values without a line take their defaults, not zero.
    const auto older = PluginState::decode("Quavelle state 1\nrate=2.5\nmix=0.75\n");
    ASSERT_TRUE(older);
    CoreValues expected = defaultCoreValues();
    expected[kParamRate] = 2.5f;
    expected[kParamMix] = 0.75f;
    EXPECT_EQ(*older, expected);

    // The unknown `tone` is skipped, and the out-of-range 40 and -1 are pulled to the ends of the
    // range instead of refusing the state.
    const auto later = PluginState::decode("Quavelle state 1\ntone=0.3\nrate=40\ndepth=-1\n");
    ASSERT_TRUE(later);
    EXPECT_EQ((*later)[kParamRate], kParamInfos[kParamRate].max);
    EXPECT_EQ((*later)[kParamDepth], kParamInfos[kParamDepth].min);
}

// `bytes` is a std::string so that a case can hold a zero byte; `name` becomes part of the test's
// name and must be unique and alphanumeric.
struct RefusedCase {
    const char* name;
    std::string bytes;
};

// GoogleTest would otherwise print the struct as raw bytes in failure messages.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedState : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedState, IsRefusedWhole) {
    EXPECT_FALSE(PluginState::decode(GetParam().bytes));
}

// Real encoder output, from which the truncated case drops the last three bytes, so that case
// follows the format if it changes.
const std::string kGood = PluginState::encode(defaultCoreValues());

// The "nul" case passes its length, 25, because construction from a plain literal would stop at
// the zero byte after 23 characters. "tooLong" has a valid 17-byte header followed by kMaxBytes
// newlines, so it exceeds the cap by exactly that header.
INSTANTIATE_TEST_SUITE_P(
    Bytes, RefusedState,
    ::testing::Values(RefusedCase{"empty", ""}, RefusedCase{"truncatedMagic", "Quavelle sta"},
                      RefusedCase{"truncatedLine", kGood.substr(0, kGood.size() - 3)},
                      RefusedCase{"foreign", "<?xml version=\"1.0\"?>\n<plist/>\n"},
                      RefusedCase{"laterVersion", "Quavelle state 2\nrate=1\n"},
                      RefusedCase{"versionZero", "Quavelle state 0\n"},
                      RefusedCase{"versionNotANumber", "Quavelle state one\n"},
                      RefusedCase{"noEquals", "Quavelle state 1\nrate 1\n"},
                      RefusedCase{"noSymbol", "Quavelle state 1\n=1\n"},
                      RefusedCase{"notANumber", "Quavelle state 1\nrate=fast\n"},
                      RefusedCase{"numberAndMore", "Quavelle state 1\nrate=1x\n"},
                      RefusedCase{"nan", "Quavelle state 1\nrate=nan\n"},
                      RefusedCase{"infinite", "Quavelle state 1\nmix=inf\n"},
                      RefusedCase{"twice", "Quavelle state 1\nrate=1\nrate=2\n"},
                      RefusedCase{"nul", std::string("Quavelle state 1\nrate=1\0\n", 25)},
                      RefusedCase{"tooLong", "Quavelle state 1\n" +
                                                 std::string(PluginState::kMaxBytes, '\n')}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

} // namespace
} // namespace Quavelle::Test
