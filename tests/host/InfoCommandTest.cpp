/*
 * Runs the info command through runQuavelle and checks its exit code, its empty error stream and
 * the text it prints about the component, its parameters and its factory presets.
 */
#include "QuavelleRun.h"

#include <gtest/gtest.h>

#include <string>

namespace Quavelle::Host {
namespace {

TEST(InfoCommand, DescribesTheComponentAndEveryParameter) {
    const QuavelleRun run = runQuavelle({"info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Each line is searched for on its own, so the order of the lines and any extra output go
    // unchecked. Column spacing has to match exactly, and the closing newline pins the end of the
    // line. The version appears twice: 1.2.0 packs to 0x00010200, one byte each for 1, 2 and 0.
    for (const char* line : {
             "Quavelle: Quavelle Chorus\n",
             "  type aufx, subtype qvch, manufacturer Qvle\n",
             "  version 1.2.0 (0x00010200)\n",
             "Parameters (7):\n",
             "  0    Rate         Hertz      0.1        10         1          1\n",
             "  1    Depth        Generic    0          1          0.5        0.5\n",
             "  2    Random       Generic    0          1          0.5        0.5\n",
             "  3    Mix          Generic    0          1          0.5        0.5\n",
             "  4    Spread       Generic    0          1          0.5        0.5\n",
             "  5    Feedback     Generic    0          0.5        0          0\n",
             "  6    Advanced     Boolean    0          1          0          0\n",
             "Factory presets (4):\n",
             "  0    Gentle Doubler\n",
             "  1    Wide Shimmer\n",
             "  2    Slow Swirl\n",
             "  3    Seasick Warble\n",
         })
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "in:\n" << run.out;
}

} // namespace
} // namespace Quavelle::Host
