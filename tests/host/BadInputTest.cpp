/*
 * Runs the command-line tool on bad arguments and damaged files and checks that it fails without
 * side effects. For each case the fixture fills a temporary folder with valid, broken and awkward
 * entries and records what each one holds. The test then runs the tool with the case's arguments,
 * checks the exit code and the single error line, and compares the folder with the record. "@" in
 * arguments and expected messages is replaced by the folder's path, which differs from run to run.
 */
#include "QuavelleRun.h"
#include "TemporaryFolder.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace Quavelle::Host {
namespace {

constexpr int kRate = 48000;

// A property list that is a well-formed preset of some other component ('abcd' by 'Xyzw').
constexpr char kForeignPreset[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>data</key><data></data>
	<key>manufacturer</key><integer>1484356215</integer>
	<key>name</key><string>other</string>
	<key>subtype</key><integer>1633837924</integer>
	<key>type</key><integer>1635083896</integer>
	<key>version</key><integer>0</integer>
</dict>
</plist>
)";

// A valid property list whose root is an array, so it gets past the parser and must be refused for
// its shape, unlike the unclosed text in garbage.aupreset.
constexpr char kArrayPreset[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><integer>1</integer></array></plist>
)";

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file's bytes with the 32-bit size of its first `id` chunk set to `size` (little-endian, as
// in a WAV file).
void setChunkSize(const std::filesystem::path& path, const std::string& id, std::uint32_t size) {
    // The chunk `id` must occur in the file, since the search result is used unchecked.
    std::string bytes = fileBytes(path);
    // Offset just past the id, where a RIFF chunk keeps its size.
    const std::size_t at = bytes.find(id) + id.size();
    // Low byte first: 0x12345678 would be stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
    // The temporary stream replaces the file and closes at the end of this statement, so the bytes
    // are on disk before anyone reads them.
    std::ofstream(path, std::ios::binary) << bytes;
}

struct BadInputCase {
    const char* name;
    std::vector<std::string> arguments; // "@" stands for the test's folder
    const char* message;                // expected within the one line on stderr
    // Cases that depend on file permissions need an unprivileged user, because root may write a
    // file whatever its mode says.
    RunAs user = RunAs::TestUser;
};

// Keeps failure output to the case's name instead of a byte dump of the struct.
void PrintTo(const BadInputCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds the same folder for each case, although a case uses only a few of its entries. The rest
// serve as witnesses: a run that touched any of them would fail the comparison.
class BadInput : public ::testing::TestWithParam<BadInputCase> {
protected:
    // All entries must exist before the record is taken at the end; one added after that loop
    // would look like something the tool left behind.
    void SetUp() override {
        writeTestAudio(folder_ / "in.wav", testSignal(2, 2000, kRate, 0.5f), kRate,
                       SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // Valid apart from its channel count, so the refusal has to come from the three channels.
        writeTestAudio(folder_ / "three.wav", testSignal(3, 100, kRate, 0.5f), kRate,
                       SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // Only 100 frames, but at 1 MHz a tail of 537 seconds adds 537000000 more. At 8 bytes for
        // a stereo float frame that is 4296000800 bytes, just beyond the 4 GiB an AIFF file can
        // describe.
        writeTestAudio(folder_ / "fast.wav", testSignal(2, 100, 1e6, 0.5f), 1000000,
                       SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        std::ofstream(folder_ / "text.wav") << "this is not audio\n";
        std::ofstream(folder_ / "garbage.aupreset") << "<plist><dict><key>unclosed";
        std::ofstream(folder_ / "foreign.aupreset") << kForeignPreset;
        // The preset text under an audio name, so that one path can be given both as the preset
        // and as an output whose extension is accepted.
        std::ofstream(folder_ / "preset.wav") << kForeignPreset;
        std::ofstream(folder_ / "array.aupreset") << kArrayPreset;
        // A second name for the input: writing through it would overwrite in.wav, which comparing
        // the path strings alone would not reveal.
        std::filesystem::create_symlink(folder_ / "in.wav", folder_ / "link.wav");
        // Headers that promise 4800 frames over the first 2000.
        for (const auto& [name, format] :
             {std::pair{"short.wav", SF_FORMAT_WAV}, std::pair{"short.aiff", SF_FORMAT_AIFF}})
            writeTruncatedTestAudio(folder_ / name, testSignal(2, 4800, kRate, 0.5f), kRate,
                                    format | SF_FORMAT_PCM_16, 2000);
        // 4 GB promised over 4 kB.
        writeTestAudio(folder_ / "huge.wav", testSignal(2, 1024, kRate, 0.5f), kRate,
                       SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // The largest size the field can hold. At 4 bytes for a 16-bit stereo frame, 4294967295
        // bytes make 1073741823 whole frames, the number the expected message quotes.
        setChunkSize(folder_ / "huge.wav", "data", 0xFFFFFFFF);
        // Stands for a user's earlier output. Cases that fail late name it as their output to show
        // that it is still there, unchanged, afterwards.
        std::ofstream(folder_ / "existing.wav") << "what the user had";
        std::ofstream(folder_ / "protected.wav") << "write-protected";
        // The content has to be written first, as the file is read-only from here on. Its folder
        // stays writable, so replacing the file by a rename would still be possible and has to be
        // refused by the tool itself.
        std::filesystem::permissions(folder_ / "protected.wav",
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
        // The target is never created, so following the link would create gone.wav as a new entry
        // in the folder.
        std::filesystem::create_symlink(folder_ / "gone.wav", folder_ / "dangling.wav");
        std::filesystem::create_directory(folder_ / "folder");
        // A fatal failure in SetUp keeps the test body from running, so no case is judged against
        // an incomplete folder.
        ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
        // Has the layout of a bundle but a property list that breaks off, so loading gets as far
        // as the bundle's contents and fails there, unlike the path that does not exist.
        std::filesystem::create_directories(folder_ / "Broken.component" / "Contents");
        std::ofstream(folder_ / "Broken.component" / "Contents" / "Info.plist") << "<plist><dict>";
        // The state that the folder must be in again after the run.
        for (const auto& name : folder_.names())
            before_[name] = contentsOf(folder_ / name);
    }

    // What a file holds, or what kind of entry it is when it is not a regular file.
    static std::string contentsOf(const std::filesystem::path& path) {
        // Looks at the entry itself without following links, so a link replaced by a regular file
        // is noticed and the dangling link can be described like the others.
        const auto status = std::filesystem::symlink_status(path);
        if (std::filesystem::is_symlink(status))
            return "link to " + std::filesystem::read_symlink(path).string();
        // Returns before anything is opened: reading the pipe would block, since nobody writes to
        // it.
        if (!std::filesystem::is_regular_file(status))
            return "not a regular file";
        // The mode is part of the record, so a file rewritten with equal bytes but other
        // permissions still counts as changed. It appears in decimal: 0444 reads as 292.
        return fileBytes(path) + " mode " + std::to_string(static_cast<int>(status.permissions()));
    }

    // Puts the folder's path in place of each "@". With the folder /tmp/t, "@/in.wav" becomes
    // "/tmp/t/in.wav", and a lone "@" becomes the folder itself, which is how cases pass a
    // directory where a file is expected.
    std::string expand(std::string text) const {
        for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
            text.replace(at, 1, folder_.path().string());
        return text;
    }

    // Expanded when the test runs, because the cases are created before any folder exists.
    std::vector<std::string> arguments() const {
        std::vector<std::string> result;
        for (const std::string& argument : GetParam().arguments)
            result.push_back(expand(argument));
        return result;
    }

    TemporaryFolder folder_;
    // Maps each entry's name to its description from contentsOf, filled by SetUp and not changed
    // afterwards.
    std::map<std::string, std::string> before_;
};

// One clear line, a failure status, and the folder exactly as it was: no output, no temporary
// file, inputs untouched.
TEST_P(BadInput, FailsCleanlyWithOneLine) {
    const QuavelleRun run = runQuavelle(arguments(), GetParam().user);
    EXPECT_NE(run.exitCode, 0);
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    EXPECT_EQ(run.err.rfind("quavelle: ", 0), 0u) << run.err;
    // Exactly one newline: a missing line end fails as well as a second message or a usage text.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // The message is expanded too, since many of them quote a path in the folder. It may stand
    // anywhere in the line, so a case can give just the part that matters.
    EXPECT_NE(run.err.find(expand(GetParam().message)), std::string::npos) << run.err;
    std::map<std::string, std::string> after;
    for (const auto& name : folder_.names())
        after[name] = contentsOf(folder_ / name);
    // Comparing whole maps catches a new entry, a missing one and a changed one alike, including
    // temporary files whose names the test could not know.
    EXPECT_EQ(after, before_);
}

// The output named in a case decides what it proves: with out.wav, that no file appears; with
// existing.wav, that an old file survives. /dev/zero never ends, so those two cases return only if
// the tool limits how much it reads. 1e40 is beyond the largest float, about 3.4e38, and must
// still be reported as typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        BadInputCase{"MissingInput",
                     {"render", "@/missing.wav", "@/out.wav"},
                     "cannot read '@/missing.wav': No such file or directory"},
        BadInputCase{
            "InputNotAudio", {"render", "@/text.wav", "@/out.wav"}, "is not an audio file"},
        BadInputCase{
            "InputIsAFolder", {"render", "@", "@/out.wav"}, "cannot read '@': Is a directory"},
        BadInputCase{"InputEndlessAndNotAudio",
                     {"render", "/dev/zero", "@/out.wav"},
                     "'/dev/zero' is not an audio file libsndfile can read (Format not "
                     "recognised.); its first 16 MiB name no format, and the rest was not read"},
        BadInputCase{"ThreeChannels",
                     {"render", "@/three.wav", "@/out.wav"},
                     "has 3 channels; only mono and stereo files can be rendered"},
        BadInputCase{"UnknownParameter",
                     {"render", "@/in.wav", "@/out.wav", "--param", "speed=2"},
                     "unknown parameter 'speed' (parameters: Rate, Depth, Random, Mix, Spread, "
                     "Feedback, Advanced)"},
        BadInputCase{"UnknownParameterId",
                     {"render", "@/in.wav", "@/out.wav", "--param", "7=1"},
                     "no parameter with ID '7'"},
        BadInputCase{"ValueAboveRange",
                     {"render", "@/in.wav", "@/out.wav", "--param", "rate=20"},
                     "Rate 20 is out of range (0.1 to 10)"},
        BadInputCase{"ValueBelowRange",
                     {"render", "@/in.wav", "@/out.wav", "--param", "feedback=-0.1"},
                     "Feedback -0.1 is out of range (0 to 0.5)"},
        BadInputCase{"ValueNotANumber",
                     {"render", "@/in.wav", "@/out.wav", "--param", "depth=lots"},
                     "'lots' is not a number, for parameter Depth"},
        BadInputCase{"AssignmentWithoutValue",
                     {"render", "@/in.wav", "@/out.wav", "--param", "depth"},
                     "expected NAME=VALUE"},
        BadInputCase{"OutputIsInput",
                     {"render", "@/in.wav", "@/in.wav"},
                     "the output '@/in.wav' is the input file"},
        BadInputCase{"OutputIsInputByAnotherPath",
                     {"render", "@/in.wav", "@/./in.wav"},
                     "is the input file"},
        BadInputCase{
            "OutputIsALinkToInput", {"render", "@/in.wav", "@/link.wav"}, "is the input file"},
        BadInputCase{"OutputIsThePreset",
                     {"render", "@/in.wav", "@/preset.wav", "--preset", "@/preset.wav"},
                     "the output '@/preset.wav' is the preset file"},
        BadInputCase{"SavePresetOverInput",
                     {"render", "@/in.wav", "@/out.wav", "--save-preset", "@/in.wav"},
                     "--save-preset '@/in.wav' is the input file"},
        BadInputCase{"MalformedPreset",
                     {"render", "@/in.wav", "@/out.wav", "--preset", "@/garbage.aupreset"},
                     "preset '@/garbage.aupreset' is not a property list"},
        BadInputCase{"PresetNotADictionary",
                     {"render", "@/in.wav", "@/out.wav", "--preset", "@/array.aupreset"},
                     "holds no preset dictionary"},
        BadInputCase{"ForeignPreset",
                     {"render", "@/in.wav", "@/out.wav", "--preset", "@/foreign.aupreset"},
                     "preset '@/foreign.aupreset' is for another component (aufx/abcd/Xyzw"},
        BadInputCase{"MissingPreset",
                     {"render", "@/in.wav", "@/out.wav", "--preset", "@/none.aupreset"},
                     "cannot read preset '@/none.aupreset'"},
        // Neither a file nor a factory preset: the message names the factory presets.
        BadInputCase{"NoSuchFactoryPreset",
                     {"render", "@/in.wav", "@/out.wav", "--preset", "Wide Shimmy"},
                     "cannot read preset 'Wide Shimmy': No such file or directory, and no factory "
                     "preset has that name (Gentle Doubler, Wide Shimmer, Slow Swirl, Seasick "
                     "Warble)"},
        BadInputCase{"UnknownExtension",
                     {"render", "@/in.wav", "@/out.mp3"},
                     "cannot tell the output format from '@/out.mp3'"},
        BadInputCase{"UnknownBits",
                     {"render", "@/in.wav", "@/out.wav", "--bits", "12"},
                     "--bits: 12 not in {16,24,32f}"},
        BadInputCase{"FloatInFlac",
                     {"render", "@/in.wav", "@/out.flac", "--bits", "32f"},
                     "FLAC cannot hold 32-bit float samples"},
        BadInputCase{"ZeroBlock", {"render", "@/in.wav", "@/out.wav", "--block", "0"}, "--block"},
        BadInputCase{"OutputFolderMissing",
                     {"render", "@/in.wav", "@/none/out.wav"},
                     "cannot create a file beside '@/none/out.wav'"},
        BadInputCase{"TooManyPaths", {"render", "@/in.wav", "@/a.wav", "@/b.wav"}, "paths"},
        BadInputCase{"UnknownCommand", {"frob"}, "The following argument was not expected: frob"},
        BadInputCase{"NoCommand", {}, "a command is required"},
        BadInputCase{"MissingPlugin",
                     {"render", "@/in.wav", "@/out.wav", "--plugin", "@/None.component"},
                     "no plug-in bundle at '@/None.component'"},
        BadInputCase{"NotAPlugin", {"info", "--plugin", "@"}, "cannot load the plug-in"},
        BadInputCase{"PluginWithMalformedInfo",
                     {"info", "--plugin", "@/Broken.component"},
                     "cannot load the plug-in '@/Broken.component': -10871 (invalid file)"},
        BadInputCase{"ValidateMissingPlugin",
                     {"validate", "--plugin", "@/None.component"},
                     "no plug-in bundle at"},
        // A failure leaves no preset behind either, before or after its state was written.
        BadInputCase{"NoPresetSavedOnBadParameter",
                     {"render", "@/in.wav", "@/out.wav", "--save-preset", "@/new.aupreset",
                      "--param", "mix=2"},
                     "Mix 2 is out of range (0 to 1)"},
        BadInputCase{"NoPresetSavedWhenOutputFails",
                     {"render", "@/in.wav", "@/none/out.wav", "--save-preset", "@/new.aupreset"},
                     "cannot create a file beside '@/none/out.wav'"},
        // Every output is checked before any is replaced: the existing output stays.
        BadInputCase{"SavePresetIntoAFolder",
                     {"render", "@/in.wav", "@/existing.wav", "--save-preset", "@/folder"},
                     "cannot write '@/folder': it is a folder"},
        BadInputCase{"SavePresetIntoAPipe",
                     {"render", "@/in.wav", "@/existing.wav", "--save-preset", "@/fifo"},
                     "cannot write '@/fifo': it is not a regular file"},
        // As cp: a file the user may not write is not replaced, though its folder allows it.
        BadInputCase{"OutputWriteProtected",
                     {"render", "@/in.wav", "@/protected.wav"},
                     "cannot write '@/protected.wav': Permission denied",
                     RunAs::Unprivileged},
        BadInputCase{"OutputIsADanglingLink",
                     {"render", "@/in.wav", "@/dangling.wav"},
                     "cannot write '@/dangling.wav': it is a symbolic link to a file that does "
                     "not exist"},
        BadInputCase{"TruncatedWav",
                     {"render", "@/short.wav", "@/existing.wav"},
                     "'@/short.wav' is truncated: its header says 4800 frames, the file holds "
                     "2000 (--allow-truncated renders those)"},
        BadInputCase{"TruncatedAiff",
                     {"render", "@/short.aiff", "@/existing.wav"},
                     "'@/short.aiff' is truncated: its header says 4800 frames, the file holds "
                     "2000"},
        BadInputCase{"HeaderPromisesFourGigabytes",
                     {"render", "@/huge.wav", "@/existing.wav"},
                     "'@/huge.wav' is truncated: its header says 1073741823 frames, the file "
                     "holds 1024"},
        BadInputCase{"PresetIsAFolder",
                     {"render", "@/in.wav", "@/out.wav", "--preset", "@"},
                     "cannot read preset '@': Is a directory"},
        BadInputCase{"PresetWithoutEnd",
                     {"render", "@/in.wav", "@/out.wav", "--preset", "/dev/zero"},
                     "preset '/dev/zero' is larger than 4 MiB"},
        BadInputCase{"ValueBeyondSinglePrecision",
                     {"render", "@/in.wav", "@/out.wav", "--param", "rate=1e40"},
                     "Rate 1e40 is out of range (0.1 to 10)"},
        // Beyond 4 GiB, known before anything is rendered: a short input at 1 MHz and a tail.
        BadInputCase{"AiffBeyondItsSizes",
                     {"render", "@/fast.wav", "@/out.aiff", "--bits", "32f", "--tail", "537"},
                     "the render is 537000100 frames; a 32-bit float AIFF file holds at most "
                     "536870847 stereo frames (4 GiB); a .wav output holds it, as RF64"},
        BadInputCase{"TailNotSeconds",
                     {"render", "@/in.wav", "@/out.wav", "--tail", "long"},
                     "--tail 'long': expected seconds from 0 to 600, or auto"},
        BadInputCase{"TailTooLong",
                     {"render", "@/in.wav", "@/out.wav", "--tail", "601"},
                     "--tail '601': expected seconds from 0 to 600, or auto"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Quavelle::Host
