// `quavelle editor`, run as a user runs it: the built command against the built bundle.

#include "host/HostError.h"
#include "host/KnobDrag.h"
#include "tests/host/QuavelleRun.h"
#include "tests/host/TemporaryFolder.h"

#include <AppKit/LayerBitmap.h>
#include <AppKit/PNGFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

using Host::QuavelleRun;
using Host::runQuavelle;
using Host::TemporaryFolder;

// The order of directory_iterator is unspecified, so the result suits comparison with an empty
// list or a single name, as the tests below use it. A subfolder would be listed by name, without
// its contents.
std::vector<std::string> names(const TemporaryFolder& folder) {
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        result.push_back(entry.path().filename().string());
    return result;
}

// Measured in points of the 400 by 640 panel, with y counted upwards from the bottom edge;
// pointerPixel() relies on that direction.
struct KnobSpot {
    double frameCentreX, frameCentreY, frameHeight, knobSize;
};
const KnobSpot kLargeDepth{202, 462, 120, 67};
const KnobSpot kSmallMix{100, 420, 90, 60};
const KnobSpot kSmallDepth{200, 540, 90, 60};

// Where the pointer bar of a knob at normalised value n is drawn, 15 points from the body's
// centre, in pixels of a picture at `scale`.
std::pair<int, int> pointerPixel(const KnobSpot& knob, double n, double scale) {
    // The body hangs from the top of the frame, its centre half the knob size plus 20 points below
    // that edge. For kLargeDepth this is 462 + 60 - 33.5 - 20 = 468.5.
    const double centreY = knob.frameCentreY + knob.frameHeight / 2 - knob.knobSize / 2 - 20;
    // An angle of 0 is straight up, n = 0 gives 120 degrees and n = 1 gives -120. Positive angles
    // lean left, hence the minus before the sine. At n = 0.8 the angle is -72 degrees, which puts
    // kLargeDepth's bar near (216.3, 473.1).
    const double angle = 2 * std::numbers::pi / 3 - 4 * std::numbers::pi / 3 * n;
    const double x = knob.frameCentreX - 15 * std::sin(angle);
    const double y = centreY + 15 * std::cos(angle);
    // Picture rows count from the top while y counts upwards, so y is flipped against the panel's
    // 640 points before scaling. At scale 2 the point (216.3, 473.1) falls in pixel (432, 333).
    return {int(std::floor(x * scale)), int(std::floor((640 - y) * scale))};
}

// The weights add up to 1000, so a grey keeps its own level and the result stays within 0 to 255.
int luminance(RGBA8 p) {
    return (p.r * 299 + p.g * 587 + p.b * 114) / 1000;
}

struct PictureCase {
    const char* name;
    std::vector<std::string> arguments;
    double scale;
    const char* mode;
    KnobSpot knob;
    double value; // normalised, as the picture must show it
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// its messages rather than the raw bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorPictureCommand : public ::testing::TestWithParam<PictureCase> {};

TEST_P(EditorPictureCommand, WritesThePanelWithTheGesturesApplied) {
    const PictureCase& c = GetParam();
    TemporaryFolder folder;
    const std::string png = (folder / "panel.png").string();
    // std::to_string writes the scale with six decimals, so 2 reaches the command as "2.000000".
    std::vector<std::string> arguments{"editor", "--png", png, "--scale", std::to_string(c.scale)};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const QuavelleRun run = runQuavelle(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(std::string(c.mode) + " mode"), std::string::npos) << run.out;
    // The picture must be the sole entry, so a leftover temporary file would fail the test as
    // well.
    EXPECT_EQ(names(folder), std::vector<std::string>{"panel.png"});

    const auto picture = PNGFile::read(png);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width(), int(400 * c.scale));
    EXPECT_EQ(picture->height(), int(640 * c.scale));
    // The pointer bar (light grey) where the value puts it; elsewhere on the body it is dark.
    const auto [x, y] = pointerPixel(c.knob, c.value, c.scale);
    EXPECT_GT(luminance(picture->pixel(x, y)), 140);
    // A second spot, far from the expected angle, must be dark; otherwise a body that is light all
    // over would pass. Values above 0.5 are compared with 0.1, the others with 0.9, so 0.5 itself
    // uses 0.9.
    const auto [ox, oy] = pointerPixel(c.knob, c.value > 0.5 ? 0.1 : 0.9, c.scale);
    EXPECT_LT(luminance(picture->pixel(ox, oy)), 140);
}

// The expected values follow from a default of 0.5 and a drag of 200 points for the full range: 60
// points up give 0.5 + 0.3 = 0.8. In setThenDrag the value is set before the drag, 0.2 - 0.1 =
// 0.1. The last case drags the large depth knob and looks at the small one, which must follow to
// 0.5 - 0.3 = 0.2.
INSTANTIATE_TEST_SUITE_P(
    Runs, EditorPictureCommand,
    ::testing::Values(
        PictureCase{"basicDefaults", {}, 2, "basic", kLargeDepth, 0.5},
        PictureCase{"dragLargeDepth", {"--drag", "large-depth:60"}, 2, "basic", kLargeDepth, 0.8},
        PictureCase{
            "setMixAdvanced", {"--advanced", "--set", "mix=0.8"}, 1, "advanced", kSmallMix, 0.8},
        PictureCase{"setThenDrag",
                    {"--advanced", "--set", "depth=0.2", "--drag", "depth:-20"},
                    3,
                    "advanced",
                    kSmallDepth,
                    0.1},
        PictureCase{"largeDragMovesSmall",
                    {"--advanced", "--drag", "large-depth:-60"},
                    2,
                    "advanced",
                    kSmallDepth,
                    0.2}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

struct BadInputCase {
    const char* name;
    std::vector<std::string> arguments; // "@" stands for the test's folder
    const char* message;                // expected within the one line on stderr
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorBadInput : public ::testing::TestWithParam<BadInputCase> {};

// A refused command must exit non-zero, print nothing on stdout, give one prefixed line on stderr
// and leave the folder empty, whether the fault is in the arguments, the output path or the
// plug-in path.
TEST_P(EditorBadInput, FailsWithOneLineAndLeavesNoPicture) {
    TemporaryFolder folder;
    std::vector<std::string> arguments{"editor"};
    // Taken by value, because the placeholder is replaced in the copy while the shared case data
    // stays as it is.
    for (std::string argument : GetParam().arguments) {
        // The first "@" in an argument is replaced, which is enough as no case has two in one
        // argument. A lone "@" becomes the folder itself, as pngIsAFolder needs.
        if (const auto at = argument.find('@'); at != std::string::npos)
            argument.replace(at, 1, folder.path().string());
        arguments.push_back(argument);
    }
    const QuavelleRun run = runQuavelle(arguments);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // the prefix.
    EXPECT_EQ(run.err.rfind("quavelle: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(names(folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorBadInput,
    ::testing::Values(
        BadInputCase{"noPng", {}, "--png"},
        BadInputCase{
            "unknownKnob", {"--png", "@/p.png", "--drag", "wobble:10"}, "unknown knob 'wobble'"},
        BadInputCase{"hiddenKnob", {"--png", "@/p.png", "--drag", "mix:10"}, "add --advanced"},
        BadInputCase{"badDistance", {"--png", "@/p.png", "--drag", "depth:up"}, "not a number"},
        BadInputCase{"noDistance", {"--png", "@/p.png", "--drag", "depth"}, "expected KNOB:DY"},
        BadInputCase{"badValue", {"--png", "@/p.png", "--set", "mix=lots"}, "not a number"},
        BadInputCase{"valueOutOfRange", {"--png", "@/p.png", "--set", "mix=2"}, "out of range"},
        BadInputCase{"unknownParameter", {"--png", "@/p.png", "--set", "wobble=1"}, "wobble"},
        BadInputCase{"missingFolder", {"--png", "@/no/such/p.png"}, "cannot write"},
        BadInputCase{"pngIsAFolder", {"--png", "@"}, "it is a folder"},
        BadInputCase{"badScale", {"--png", "@/p.png", "--scale", "0"}, "--scale"},
        BadInputCase{
            "noPlugin", {"--png", "@/p.png", "--plugin", "@/none.component"}, "no plug-in bundle"}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) {
        // The name becomes part of the test's name, so it must be unique within the suite and made
        // of letters, digits or underscores.
        return std::string(info.param.name);
    });

TEST(EditorCommand, HelpNamesTheKnobs) {
    const QuavelleRun run = runQuavelle({"editor", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Taking the names from KnobDrag means that a knob added there must also appear in the help
    // text.
    for (const std::string& knob : Host::KnobDrag::knobNames())
        EXPECT_NE(run.out.find(knob), std::string::npos) << knob;
}

struct DragText {
    const char* text;
    const char* knob; // nullptr: refused
    double dy;
};

void PrintTo(const DragText& c, std::ostream* os) {
    *os << c.text;
}

class KnobDragParse : public ::testing::TestWithParam<DragText> {};

TEST_P(KnobDragParse, ReadsKnobAndDistanceOrRefuses) {
    const DragText& c = GetParam();
    // A null knob marks text that must be refused; its dy is then not looked at.
    if (!c.knob) {
        EXPECT_THROW(Host::KnobDrag::parse(c.text), Host::HostError);
        return;
    }
    const Host::KnobDrag drag = Host::KnobDrag::parse(c.text);
    EXPECT_EQ(drag.knob, c.knob);
    // Exact comparison works because the distances in the table, such as -12.5, have exact binary
    // forms.
    EXPECT_EQ(drag.dy, c.dy);
}

// The refused texts cover a missing colon, an empty distance, an empty knob, a capital letter, a
// doubled sign, trailing text and values that are not finite. 1e999 is well-formed but exceeds the
// range of a double.
INSTANTIATE_TEST_SUITE_P(
    Texts, KnobDragParse,
    ::testing::Values(DragText{"large-depth:60", "large-depth", 60},
                      DragText{"feedback:-12.5", "feedback", -12.5}, DragText{"mix:+5", "mix", 5},
                      DragText{"rate:0", "rate", 0}, DragText{"rate", nullptr, 0},
                      DragText{"rate:", nullptr, 0}, DragText{":5", nullptr, 0},
                      DragText{"Rate:5", nullptr, 0}, DragText{"rate:+-5", nullptr, 0},
                      DragText{"rate:5px", nullptr, 0}, DragText{"rate:inf", nullptr, 0},
                      DragText{"rate:nan", nullptr, 0}, DragText{"rate:1e999", nullptr, 0}));

} // namespace
} // namespace Quavelle::Test
