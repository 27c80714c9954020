// `quavelle editor`, run as a user runs it: the built command against the built bundle.

#include "host/HostError.h"
#include "host/KnobDrag.h"
#include "tests/host/QuavelleRun.h"
#include "tests/host/TemporaryFolder.h"

#include <AppKit/LayerBitmap.h>
#include <AppKit/PNGFile.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

using Host::QuavelleRun;
using Host::runQuavelle;
using Host::TemporaryFolder;

// The directory iterator gives entries in no set order and nothing sorts them here, so compare the
// result only with lists of at most one name, as the tests below do. Entries inside subfolders are
// not listed.
std::vector<std::string> names(const TemporaryFolder& folder) {
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        result.push_back(entry.path().filename().string());
    return result;
}

// Where a knob sits, in points of the 400 by 640 panel with y measured up from the bottom. The
// frame centre is the middle of the knob's whole frame, not of its round body; pointerPixel works
// out the body's centre from the other two numbers.
struct KnobSpot {
    double frameCentreX, frameCentreY, frameHeight, knobSize;
};
// These spots repeat the panel's layout as plain numbers. If a knob moves or changes size there,
// change them too, or the pixel checks look in the wrong place.
const KnobSpot kLargeDepth{202, 462, 120, 67};
const KnobSpot kSmallMix{100, 420, 90, 60};
const KnobSpot kSmallDepth{200, 540, 90, 60};

// Where the pointer bar of a knob at normalised value n is drawn, 15 points from the body's
// centre, in pixels of a picture at `scale`.
std::pair<int, int> pointerPixel(const KnobSpot& knob, double n, double scale) {
    // The body's top lies 20 points below the frame's top edge, so its centre is that edge less 20
    // and less half the knob size. For kLargeDepth: 462 + 60 - 33.5 - 20 = 468.5.
    const double centreY = knob.frameCentreY + knob.frameHeight / 2 - knob.knobSize / 2 - 20;
    // The angle is measured from straight up, positive to the left, over a sweep of 240 degrees: n
    // = 0 gives +120 degrees (lower left), 0.5 gives 0 (the top) and 1 gives -120 (lower right).
    const double angle = 2 * std::numbers::pi / 3 - 4 * std::numbers::pi / 3 * n;
    const double x = knob.frameCentreX - 15 * std::sin(angle);
    const double y = centreY + 15 * std::cos(angle);
    // Picture rows count down from the top, hence 640 - y. kLargeDepth at 0.5 and scale 2 has x =
    // 202 and y = 483.5, which lands on pixel (404, 313).
    return {int(std::floor(x * scale)), int(std::floor((640 - y) * scale))};
}

// The weights add up to 1000, so the result stays within 0 to 255, with white at 255. Alpha plays
// no part.
int luminance(RGBA8 p) {
    return (p.r * 299 + p.g * 587 + p.b * 114) / 1000;
}

// One run and what its picture must show. The arguments come after the --png and --scale options
// the test adds itself, the mode is the word expected before " mode" on stdout, and the knob is
// the one whose pointer is looked at, which need not be the one dragged.
struct PictureCase {
    const char* name;
    std::vector<std::string> arguments;
    double scale;
    const char* mode;
    KnobSpot knob;
    double value; // normalised, as the picture must show it
};

// GoogleTest finds PrintTo through the argument's namespace, so it must stay in the same one as
// the type. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorPictureCommand : public ::testing::TestWithParam<PictureCase> {};

TEST_P(EditorPictureCommand, WritesThePanelWithTheGesturesApplied) {
    const PictureCase& c = GetParam();
    TemporaryFolder folder;
    const std::string png = (folder / "panel.png").string();
    std::vector<std::string> arguments{"editor", "--png", png, "--scale", std::to_string(c.scale)};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const QuavelleRun run = runQuavelle(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(std::string(c.mode) + " mode"), std::string::npos) << run.out;
    // The whole listing is compared, so a working file left beside the picture fails the test too.
    EXPECT_EQ(names(folder), std::vector<std::string>{"panel.png"});

    const auto picture = PNGFile::read(png);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width(), int(400 * c.scale));
    EXPECT_EQ(picture->height(), int(640 * c.scale));
    // The pointer bar (light grey) where the value puts it; elsewhere on the body it is dark.
    const auto [x, y] = pointerPixel(c.knob, c.value, c.scale);
    EXPECT_GT(luminance(picture->pixel(x, y)), 140);
    // The second look is at a value far round the dial from the expected one: at least 96 degrees
    // away for the cases below (0.5 against 0.9). It shows that the first pixel was bright because
    // of the pointer and not because the whole body is.
    const auto [ox, oy] = pointerPixel(c.knob, c.value > 0.5 ? 0.1 : 0.9, c.scale);
    EXPECT_LT(luminance(picture->pixel(ox, oy)), 140);
}

// A drag of 200 points covers a knob's full range, so 60 points up take the default 0.5 to 0.5 +
// 60/200 = 0.8. In setThenDrag the value is set before the drag: 0.2 - 20/200 = 0.1. In
// largeDragMovesSmall the large knob is dragged and the small one looked at, since both show the
// same parameter: 0.5 - 60/200 = 0.2.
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
                    0.2},
        // The longest drags there are stop at the knob's ends.
        PictureCase{
            "dragPastTheEnd", {"--drag", "large-depth:10000"}, 2, "basic", kLargeDepth, 1.0},
        PictureCase{"dragPastTheStart",
                    {"--advanced", "--drag", "depth:-10000"},
                    2,
                    "advanced",
                    kSmallDepth,
                    0.0}),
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

TEST_P(EditorBadInput, FailsWithOneLineAndLeavesNoPicture) {
    TemporaryFolder folder;
    std::vector<std::string> arguments{"editor"};
    for (std::string argument : GetParam().arguments) {
        // The folder exists only once the test runs, so its path is filled in here, on a copy of
        // the argument. Only the first "@" of an argument is replaced.
        if (const auto at = argument.find('@'); at != std::string::npos)
            argument.replace(at, 1, folder.path().string());
        arguments.push_back(argument);
    }
    const QuavelleRun run = runQuavelle(arguments);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    // Exactly one line end: a message without one fails, and so does a usage text over several
    // lines.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("quavelle: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    // Empty means that no picture, no partial file and, for missingFolder, no newly made folder is
    // left behind.
    EXPECT_EQ(names(folder), std::vector<std::string>{});
}

// The range cases sit just outside 0.25 and 8, and 10000.5 just past the longest drag. A
// not-a-number needs cases of its own because it compares false with both bounds, so a check that
// only asks "below or above?" would let it through.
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
        BadInputCase{"missingFolder", {"--png", "@/no/such/p.png"}, "cannot create a file beside"},
        BadInputCase{"pngIsAFolder", {"--png", "@"}, "it is a folder"},
        BadInputCase{"badScale", {"--png", "@/p.png", "--scale", "0"}, "--scale"},
        // Scales no picture can have, each refused for what it is.
        BadInputCase{"scaleNotANumber",
                     {"--png", "@/p.png", "--scale", "nan"},
                     "--scale: 'nan' is not a scale from 0.25 to 8 (pixels per point)"},
        BadInputCase{"scaleNegativeNotANumber",
                     {"--png", "@/p.png", "--scale", "-nan"},
                     "--scale: '-nan' is not a scale from 0.25 to 8"},
        BadInputCase{"scaleInfinite",
                     {"--png", "@/p.png", "--scale", "inf"},
                     "--scale: 'inf' is not a scale from 0.25 to 8"},
        BadInputCase{"scaleBeyondDouble",
                     {"--png", "@/p.png", "--scale", "1e999"},
                     "--scale: '1e999' is not a scale from 0.25 to 8"},
        BadInputCase{"scaleBelowRange",
                     {"--png", "@/p.png", "--scale", "0.2"},
                     "--scale: '0.2' is not a scale from 0.25 to 8"},
        BadInputCase{"scaleAboveRange",
                     {"--png", "@/p.png", "--scale", "8.5"},
                     "--scale: '8.5' is not a scale from 0.25 to 8"},
        // Drags no mouse makes: refused before any work, whatever they would cost.
        BadInputCase{"dragOfABillionPoints",
                     {"--png", "@/p.png", "--advanced", "--drag", "rate:1e9"},
                     "--drag 'rate:1e9': 1e9 points is farther than a mouse drags (at most 10000)"},
        BadInputCase{"dragOfATrillionPointsDown",
                     {"--png", "@/p.png", "--drag", "large-rate:-1e12"},
                     "--drag 'large-rate:-1e12': -1e12 points is farther than a mouse drags"},
        BadInputCase{"dragJustPastTheLongest",
                     {"--png", "@/p.png", "--drag", "large-depth:10000.5"},
                     "10000.5 points is farther than a mouse drags (at most 10000)"},
        BadInputCase{
            "noPlugin", {"--png", "@/p.png", "--plugin", "@/none.component"}, "no plug-in bundle"}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) {
        // This becomes part of the test's name, so case names must be unique and made of letters,
        // digits and underscores only.
        return std::string(info.param.name);
    });

// What each entry under a folder is: a link's target, a file's owner, mode and bytes, or the
// kind of entry.
std::map<std::string, std::string> entriesOf(const TemporaryFolder& folder) {
    // Keys are paths relative to the folder, such as "takes/real.png", the same form
    // OutputCase::written uses.
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        const std::string name = std::filesystem::relative(entry.path(), folder.path()).string();
        // Filled by lstat, which describes a link itself and not its target; with stat, a link
        // replaced by a regular file would go unnoticed.
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        if (S_ISLNK(status.st_mode)) {
            entries[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
        } else if (S_ISREG(status.st_mode)) {
            // Only regular files are opened. Opening the pipe for reading would block, as nothing
            // writes to it.
            std::ifstream in(entry.path(), std::ios::binary);
            // The mask drops the file type and keeps the permission bits, printed in decimal: a
            // file of mode 0600 reads "mode 384". The first colon ends the owner and mode, which
            // the test relies on to split them from the bytes.
            entries[name] = "owner " + std::to_string(status.st_uid) + " mode " +
                            std::to_string(status.st_mode & 07777) + ": " +
                            std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            entries[name] = S_ISDIR(status.st_mode) ? "folder" : "not a regular file";
        }
    }
    return entries;
}

struct OutputCase {
    const char* name;
    const char* png;     // in the test's folder
    const char* written; // the file that gets the picture, or nullptr: refused
    const char* message; // for a refusal, within the one line
    Host::RunAs user = Host::RunAs::TestUser;
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

// The picture is an output as render's are: written through a link to the file it names,
// keeping that file's mode and owner; a folder, a device, a pipe or a file the user may not
// write refused, and nothing else touched either way.
class EditorPictureOutput : public ::testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override {
        // A case names one of these entries as its output; the others stand by to show that they
        // are left alone.
        ASSERT_EQ(::mkfifo((folder_ / "pipe.png").c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/null", folder_ / "null.png");
        // gone.png is never created, which is what makes this link dangle.
        std::filesystem::create_symlink(folder_ / "gone.png", folder_ / "dangling.png");
        std::filesystem::create_directory(folder_ / "folder.png");
        std::filesystem::create_directory(folder_ / "takes");
        std::ofstream(folder_ / "takes" / "real.png") << "an older picture";
        // A relative target is resolved from the link's own folder, so this leads to the file
        // written just above.
        std::filesystem::create_symlink("takes/real.png", folder_ / "link.png");
        // The mode is set after the writing, since a file of mode 0444 could not be opened for
        // writing by an ordinary user, and chmod, unlike creation, is not subject to the umask.
        for (const auto& [name, mode] : {std::pair{"protected.png", 0444}, {"private.png", 0600}}) {
            std::ofstream(folder_ / name) << "what the user had";
            ASSERT_EQ(::chmod((folder_ / name).c_str(), mode), 0);
        }
        // Another user's file, where the tests may make one.
        std::ofstream(folder_ / "others.png") << "another user's";
        ASSERT_EQ(::chmod((folder_ / "others.png").c_str(), 0600), 0);
        // Only root may give a file away. For any other user the file stays the tester's own, and
        // keepsItsOwner then checks that this owner is kept.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown((folder_ / "others.png").c_str(), 65534, 65534), 0);
        }
    }

    TemporaryFolder folder_;
};

TEST_P(EditorPictureOutput, FollowsTheRulesOfEveryOutput) {
    const OutputCase& c = GetParam();
    // Must be taken before the run: it is the state that both a refusal and a success are compared
    // with.
    const auto before = entriesOf(folder_);
    const QuavelleRun run =
        runQuavelle({"editor", "--png", (folder_ / c.png).string(), "--scale", "0.25"}, c.user);
    auto after = entriesOf(folder_);
    // Refusals return here, so the message may be null in the cases that write and must be set in
    // those that do not.
    if (!c.written) {
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // at() throws when the entry is missing, so the written file has to exist before the run as
    // well as after it.
    const std::string& was = before.at(c.written);
    const std::string& is = after.at(c.written);
    EXPECT_EQ(is.substr(0, is.find(':')), was.substr(0, was.find(':'))) << "owner and mode kept";
    EXPECT_TRUE(PNGFile::read((folder_ / c.written).string()).has_value());
    // With the one permitted change put back, the maps must match entry for entry, so a link must
    // still be a link. This overwrites the entry that "is" refers to and therefore comes after the
    // checks on it.
    after[c.written] = was;
    EXPECT_EQ(after, before) << "nothing else changed";
}

// writeProtected runs as an unprivileged user because root may write to a file whatever its mode
// says, and the refusal would never come.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorPictureOutput,
    ::testing::Values(
        OutputCase{"throughALink", "link.png", "takes/real.png", nullptr},
        OutputCase{"keepsItsMode", "private.png", "private.png", nullptr},
        OutputCase{"keepsItsOwner", "others.png", "others.png", nullptr},
        OutputCase{"aPipe", "pipe.png", nullptr, "pipe.png': it is not a regular file"},
        OutputCase{"aLinkToADevice", "null.png", nullptr, "null.png': it is not a regular file"},
        OutputCase{"aDanglingLink", "dangling.png", nullptr,
                   "dangling.png': it is a symbolic link to a file that does not exist"},
        OutputCase{"aFolder", "folder.png", nullptr, "folder.png': it is a folder"},
        OutputCase{"writeProtected", "protected.png", nullptr, "protected.png': Permission denied",
                   Host::RunAs::Unprivileged}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST(EditorCommand, HelpNamesTheKnobs) {
    const QuavelleRun run = runQuavelle({"editor", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    // The names come from KnobDrag's own list, so a knob added there must also appear in the help
    // text.
    for (const std::string& knob : Host::KnobDrag::knobNames())
        EXPECT_NE(run.out.find(knob), std::string::npos) << knob;
}

// For a refused text the knob is null and dy is not looked at.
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
    if (!c.knob) {
        EXPECT_THROW(Host::KnobDrag::parse(c.text), Host::HostError);
        return;
    }
    const Host::KnobDrag drag = Host::KnobDrag::parse(c.text);
    EXPECT_EQ(drag.knob, c.knob);
    // Compared exactly, so each accepted distance in the table should be one a double holds
    // without rounding, as -12.5 is.
    EXPECT_EQ(drag.dy, c.dy);
}

// The limit itself is accepted in both directions and 10000.5 is not; one leading sign is allowed,
// two are not. There is no name function here, so GoogleTest numbers the cases: the texts hold
// colons and signs, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Texts, KnobDragParse,
    ::testing::Values(DragText{"large-depth:60", "large-depth", 60},
                      DragText{"feedback:-12.5", "feedback", -12.5}, DragText{"mix:+5", "mix", 5},
                      DragText{"rate:0", "rate", 0}, DragText{"rate", nullptr, 0},
                      DragText{"rate:", nullptr, 0}, DragText{":5", nullptr, 0},
                      DragText{"Rate:5", nullptr, 0}, DragText{"rate:+-5", nullptr, 0},
                      DragText{"rate:5px", nullptr, 0}, DragText{"rate:inf", nullptr, 0},
                      DragText{"rate:nan", nullptr, 0}, DragText{"rate:1e999", nullptr, 0},
                      DragText{"rate:10000", "rate", 10000},
                      DragText{"rate:-10000", "rate", -10000}, DragText{"rate:10000.5", nullptr, 0},
                      DragText{"rate:-1e12", nullptr, 0}));

} // namespace
} // namespace Quavelle::Test
