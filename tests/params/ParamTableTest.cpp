// The parameter table itself: what every face of the effect relies on when it reads a row.
#include "params/PanelKnob.h"
#include "params/ParamInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>

namespace Quavelle::Test {
namespace {

// An LV2 port symbol, which the identifiers are.
bool isSymbol(const std::string& s) {
    // The cast matters: isdigit and isalnum are undefined for negative char values. An empty
    // string is refused before s[0] is looked at.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (const char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

TEST(ParamTable, IdsAreContiguousFromZero) {
    const std::uint32_t ids[] = {kParamRate,   kParamDepth,    kParamRandom,  kParamMix,
                                 kParamSpread, kParamFeedback, kParamAdvanced};
    // Stops the test on a mismatch, since the loop below indexes ids up to kParamCount and would
    // run past a shorter array.
    ASSERT_EQ(std::size(ids), kParamCount);
    for (std::uint32_t i = 0; i < kParamCount; ++i)
        EXPECT_EQ(ids[i], i);
    EXPECT_EQ(std::size(kParamInfos), kParamCount);
}

class EveryRow : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(EveryRow, IsARowAHostCanShow) {
    const ParamInfo& row = kParamInfos[GetParam()];
    // Puts the identifier into every failure message of this row.
    SCOPED_TRACE(row.identifier);
    EXPECT_FALSE(std::string(row.name).empty());
    EXPECT_TRUE(isSymbol(row.identifier));
    EXPECT_LT(row.min, row.max);
    EXPECT_GE(row.defaultValue, row.min);
    EXPECT_LE(row.defaultValue, row.max);
    EXPECT_TRUE(row.unit == ParamUnit::kGeneric || row.unit == ParamUnit::kBoolean ||
                row.unit == ParamUnit::kHertz);
    // The group serves as an index into kParamGroups, so it must stay below the array's size.
    EXPECT_LT(static_cast<std::size_t>(row.group), std::size(kParamGroups));
    if (row.toggled) {
        EXPECT_EQ(row.unit, ParamUnit::kBoolean);
        EXPECT_EQ(row.min, 0.0f);
        EXPECT_EQ(row.max, 1.0f);
    }
    // A logarithmic scale needs a range above zero.
    if (row.logarithmic) {
        // The logarithm of zero or less has no finite value, so even a minimum of exactly 0 fails.
        EXPECT_GT(row.min, 0.0f);
    }
}

// The range leaves out kParamCount itself, so each row gets one test. Its identifier becomes the
// test's name, which gtest wants unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Params, EveryRow, ::testing::Range(std::uint32_t{0}, kParamCount),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return std::string(kParamInfos[info.param].identifier);
                         });

TEST(ParamTable, NamesAndIdentifiersAreUnique) {
    std::set<std::string> names;
    std::set<std::string> identifiers;
    for (const ParamInfo& row : kParamInfos) {
        // insert gives false in `second` when the string is already in the set, so the later row
        // of a duplicate pair is the one reported.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_TRUE(identifiers.insert(row.identifier).second) << row.identifier;
    }
}

TEST(ParamTable, EveryGroupHasParameters) {
    for (std::size_t g = 0; g < std::size(kParamGroups); ++g) {
        // Each comparison adds 1 or 0, so a group no row refers to ends at 0 and fails.
        int members = 0;
        for (const ParamInfo& row : kParamInfos)
            members += static_cast<std::size_t>(row.group) == g;
        EXPECT_GT(members, 0) << kParamGroups[g].identifier;
    }
}

// The panel turns parameters of the table, and none of them is the mode switch its toggle
// writes.
TEST(ParamTable, PanelKnobsTurnParametersOfTheTable) {
    for (const PanelKnob& knob : kPanelKnobs) {
        // An assertion that stops the test, because the next line uses the same number as an index
        // into the table.
        ASSERT_LT(knob.param, kParamCount);
        EXPECT_FALSE(kParamInfos[knob.param].toggled) << kParamInfos[knob.param].identifier;
    }
}

} // namespace
} // namespace Quavelle::Test
