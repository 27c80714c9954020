/*
 * Checks how ParameterResolver turns NAME=VALUE text into a parameter ID and value, and the exact
 * words with which it refuses bad text. Both tests build the same three parameters and take their
 * assignments from a table.
 */
#include "host/ParameterResolver.h"

#include "host/HostError.h"

#include <gtest/gtest.h>

#include <string>

namespace Quavelle::Host {
namespace {

// The IDs 0, 1 and 5 leave a gap, so ID 3 is unknown, and Feedback's ID differs from its position
// 2 in the list, which would expose a lookup by position.
ParameterResolver chorusLikeParameters() {
    return ParameterResolver({{0, "Rate", 8, 0.1f, 10.0f, 1.0f, 0},
                              {1, "Depth", 0, 0.0f, 1.0f, 0.5f, 0},
                              {5, "Feedback", 0, 0.0f, 0.5f, 0.0f, 0}});
}

struct AcceptedCase {
    const char* assignment;
    std::uint32_t id;
    float value;
};

class AcceptedAssignment : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedAssignment, ResolvesToIdAndValue) {
    const AcceptedCase c = GetParam();
    const ParameterSetting setting = chorusLikeParameters().resolve(c.assignment);
    EXPECT_EQ(setting.id, c.id);
    // The comparison is exact: the value must be the very float that the table's literal gives.
    EXPECT_EQ(setting.value, c.value);
}

// Names match in any letter case, an ID can stand for a name, and both ends of a range are
// allowed. Since 0.1f is slightly more than 0.1, comparing the typed value in double precision
// with that limit would refuse it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedAssignment,
    ::testing::Values(AcceptedCase{"Rate=2", 0, 2.0f}, AcceptedCase{"rate=2.5", 0, 2.5f},
                      AcceptedCase{"DEPTH=0.25", 1, 0.25f}, AcceptedCase{"5=0.5", 5, 0.5f},
                      AcceptedCase{"rate=0.1", 0, 0.1f}, // the float limit
                      AcceptedCase{"Rate=10", 0, 10.0f}, AcceptedCase{"depth=1e-1", 1, 0.1f}));

struct RefusedCase {
    const char* assignment;
    const char* message;
};

class RefusedAssignment : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAssignment, SaysWhy) {
    const RefusedCase c = GetParam();
    try {
        chorusLikeParameters().resolve(c.assignment);
        FAIL() << "accepted " << c.assignment;
    } catch (const HostError& error) {
        // The whole message must match, so a change of wording has to be made in the table too.
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedAssignment,
    ::testing::Values(
        RefusedCase{"rate", "--param 'rate': expected NAME=VALUE"},
        RefusedCase{"=1", "--param '=1': expected NAME=VALUE"},
        RefusedCase{"speed=1", "unknown parameter 'speed' (parameters: Rate, Depth, Feedback)"},
        RefusedCase{"3=1", "no parameter with ID '3' (parameters: Rate, Depth, Feedback)"},
        RefusedCase{"rate=fast", "'fast' is not a number, for parameter Rate"},
        RefusedCase{"rate=", "'' is not a number, for parameter Rate"},
        RefusedCase{"rate=2x", "'2x' is not a number, for parameter Rate"},
        RefusedCase{"rate=nan", "'nan' is not a number, for parameter Rate"},
        RefusedCase{"rate=inf", "'inf' is not a number, for parameter Rate"},
        RefusedCase{"rate=20", "Rate 20 is out of range (0.1 to 10)"},
        RefusedCase{"rate=0.09", "Rate 0.09 is out of range (0.1 to 10)"},
        RefusedCase{"feedback=0.51", "Feedback 0.51 is out of range (0 to 0.5)"}));

} // namespace
} // namespace Quavelle::Host
