// Registering components from bundles and opening instances through the component calls.

#include "CHost.h"
#include "GainUnit.h"

#include <AudioToolbox/AudioComponentBundle.h>
#include <CoreFoundation/CFRef.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Turns a CFString into a std::string so that a failed comparison prints readable text. The buffer
// takes 255 UTF-8 bytes plus the terminator; a longer string makes the conversion return false,
// which fails the test at this point. EXPECT is needed here because the ASSERT macros return
// without a value and so compile only in functions returning void.
std::string cfString(CFStringRef string) {
    char text[256] = {};
    EXPECT_TRUE(CFStringGetCString(string, text, sizeof text, kCFStringEncodingUTF8));
    return text;
}

// Follows the Create rule: the caller owns the returned URL and has to release it. The length is
// counted in bytes without the terminator, and the last argument marks the path as a directory,
// which is what a bundle is on disk.
CFURLRef copyURL(const fs::path& path) {
    const std::string text = path.string();
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                   reinterpret_cast<const UInt8*>(text.c_str()),
                                                   static_cast<CFIndex>(text.size()), true);
}

// Shared by the good and the bad bundle tests. The CFRef takes over the reference that copyURL
// created and holds it until the function returns, so the URL stays valid for the whole
// registration call. The status and the count are handed on unchanged for the caller to judge.
OSStatus registerAt(const fs::path& path, UInt32* count) {
    const CFRef url(copyURL(path), kCFAdopt);
    return QAudioComponentRegisterBundle(url.get(), count);
}

TEST(Registration, BundleRegistersEveryListedComponent) {
    // Starts at a value that no correct call produces, so a registration that never writes the
    // count fails the check for 2.
    UInt32 count = 99;
    ASSERT_EQ(registerAt(TEST_GAIN_BUNDLE, &count), noErr);
    EXPECT_EQ(count, 2u);

    struct Expected {
        OSType subtype;
        const char* name;
        UInt32 version;
        UInt32 flags;
    };
    // The two entries differ in how the bundle states their codes, in version and in flags. A
    // version packs major, minor and patch as 0xMMMMmmpp: 0x10000 is 1.0.0 and 0x20303 is 2.3.3.
    const Expected expected[] = {
        {GainUnit::kSubtype, "Quavelle Tests: Gain", 0x10000, kAudioComponentFlag_SandboxSafe},
        {0x74476132 /* 'tGa2', given as integers */, "Quavelle Tests: Gain (integer codes)",
         0x20303, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        // The zero flags and zero mask leave flags out of the search, so the same form of query
        // finds the component with the sandbox flag and the one without it.
        const AudioComponentDescription query{GainUnit::kType, e.subtype, GainUnit::kManufacturer,
                                              0, 0};
        // A null starting point begins the search at the head of the registry. The ASSERT after it
        // stops the test before a null component reaches the calls below.
        const AudioComponent component = AudioComponentFindNext(nullptr, &query);
        ASSERT_NE(component, nullptr);
        // The name arrives as a copy owned by the caller; the CFRef releases it at the end of each
        // round.
        CFRef<CFStringRef> name;
        ASSERT_EQ(AudioComponentCopyName(component, name.receive()), noErr);
        EXPECT_EQ(cfString(name.get()), e.name);
        UInt32 version = 0;
        EXPECT_EQ(AudioComponentGetVersion(component, &version), noErr);
        EXPECT_EQ(version, e.version);
        AudioComponentDescription desc{};
        EXPECT_EQ(AudioComponentGetDescription(component, &desc), noErr);
        EXPECT_EQ(desc.componentType, GainUnit::kType);
        EXPECT_EQ(desc.componentSubType, e.subtype);
        EXPECT_EQ(desc.componentManufacturer, GainUnit::kManufacturer);
        EXPECT_EQ(desc.componentFlags, e.flags);
    }

    // Registering the same bundle again adds nothing.
    ASSERT_EQ(registerAt(TEST_GAIN_BUNDLE, &count), noErr);
    // Zero in type and subtype matches anything, so this counts all components of the
    // manufacturer. Had the second registration added its entries again, the result would be 4
    // instead of 2. Another component registered under this manufacturer in the same process would
    // also change the number.
    const AudioComponentDescription byMaker{0, 0, GainUnit::kManufacturer, 0, 0};
    EXPECT_EQ(AudioComponentCount(&byMaker), 2u);
}

TEST(Registration, WildcardSearchWalksTheMatchesInOrder) {
    // The result is dropped on purpose. This test registers nothing itself, so the call is there
    // to have the component available before the search, even when the test runs alone.
    GainUnit::component();
    // Only the subtype is a wildcard here. Both components of the bundle are effects, so the walk
    // has to give two different components and then null, each call continuing from the result of
    // the one before.
    const AudioComponentDescription effects{kAudioUnitType_Effect, 0, GainUnit::kManufacturer, 0,
                                            0};
    const AudioComponent first = AudioComponentFindNext(nullptr, &effects);
    ASSERT_NE(first, nullptr);
    const AudioComponent second = AudioComponentFindNext(first, &effects);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(AudioComponentFindNext(second, &effects), nullptr);

    // A component matches when its flags, masked with the last field, equal the wanted flags under
    // the same mask. The component with integer codes has flags 0 and drops out, which leaves the
    // gain component as the single match.
    const AudioComponentDescription sandboxed{0, 0, GainUnit::kManufacturer,
                                              kAudioComponentFlag_SandboxSafe,
                                              kAudioComponentFlag_SandboxSafe};
    EXPECT_EQ(AudioComponentFindNext(nullptr, &sandboxed), GainUnit::component());
    EXPECT_EQ(AudioComponentFindNext(GainUnit::component(), &sandboxed), nullptr);

    // Same manufacturer but a type that neither component has, which shows that a field other than
    // zero is really compared.
    const AudioComponentDescription generators{kAudioUnitType_Generator, 0, GainUnit::kManufacturer,
                                               0, 0};
    EXPECT_EQ(AudioComponentFindNext(nullptr, &generators), nullptr);
}

TEST(Registration, InstanceKnowsItsComponentAndCanDoTheAudioUnitSelectors) {
    AudioComponentInstance instance = nullptr;
    // Failure here ends the test with nothing to dispose of. The checks that follow use EXPECT, so
    // a failing one still lets the test reach the matching dispose at the end.
    ASSERT_EQ(AudioComponentInstanceNew(GainUnit::component(), &instance), noErr);
    EXPECT_EQ(AudioComponentInstanceGetComponent(instance), GainUnit::component());
    // CanDo answers for each selector separately: render and parameter scheduling are present,
    // while process is absent, and the call below confirms that absence from the host side.
    EXPECT_TRUE(AudioComponentInstanceCanDo(instance, kAudioUnitRenderSelect));
    EXPECT_TRUE(AudioComponentInstanceCanDo(instance, kAudioUnitScheduleParametersSelect));
    EXPECT_FALSE(AudioComponentInstanceCanDo(instance, kAudioUnitProcessSelect));
    // A selector the component lacks reaches the host as the platform's "bad selector".
    AudioUnitRenderActionFlags flags = 0;
    // The arguments are complete and the buffers hold the 16 frames asked for, so the missing
    // selector is the one reason for the refusal. The expected constant does not fit a positive
    // OSStatus; the cast turns it into the negative value -2147450878.
    AudioTimeStamp time{};
    TestBufferList buffers(2, 16);
    EXPECT_EQ(AudioUnitProcess(instance, &flags, &time, 16, buffers.get()),
              static_cast<OSStatus>(0x80008002U));
    EXPECT_EQ(AudioComponentInstanceDispose(instance), noErr);
}

// In the calls with two arguments one is usually valid, so a refusal can be traced to the null
// one. The outputs exist only to be those valid arguments, and their contents are not examined.
TEST(Registration, ComponentCallsRefuseNullArguments) {
    const AudioComponent component = GainUnit::component();
    CFStringRef name = nullptr;
    UInt32 version = 0;
    AudioComponentDescription desc{};
    AudioComponentInstance instance = nullptr;
    EXPECT_EQ(AudioComponentCopyName(nullptr, &name), kAudio_ParamError);
    EXPECT_EQ(AudioComponentCopyName(component, nullptr), kAudio_ParamError);
    EXPECT_EQ(AudioComponentGetVersion(nullptr, &version), kAudio_ParamError);
    EXPECT_EQ(AudioComponentGetDescription(component, nullptr), kAudio_ParamError);
    EXPECT_EQ(AudioComponentGetDescription(nullptr, &desc), kAudio_ParamError);
    EXPECT_EQ(AudioComponentInstanceNew(nullptr, &instance), kAudio_ParamError);
    EXPECT_EQ(AudioComponentInstanceNew(component, nullptr), kAudio_ParamError);
    EXPECT_EQ(AudioComponentInstanceDispose(nullptr), kAudio_ParamError);
    EXPECT_EQ(AudioUnitInitialize(nullptr), kAudio_ParamError);
    // This call has no status to return, so null is its refusal. The first null is the ordinary
    // start of a search; the missing description is what it cannot work with.
    EXPECT_EQ(AudioComponentFindNext(nullptr, nullptr), nullptr);
    EXPECT_EQ(QAudioComponentRegisterBundle(nullptr, nullptr), kAudio_ParamError);
}

// Both outputs begin at 0, so a host function that returned noErr without writing them would still
// fail. Comparing floats for equality is sound here because 0.5 has an exact binary form.
TEST(Registration, AHostWrittenInCDrivesTheComponent) {
    GainUnit::component();
    float left = 0;
    float right = 0;
    ASSERT_EQ(CHostRenderGain(0.5f, &left, &right), noErr);
    EXPECT_EQ(left, 0.5f);
    EXPECT_EQ(right, 0.5f);
}

// ---- Bundles that must not register ----

struct BadBundle {
    // Also the source of the test's name, so it has to differ between cases, even after
    // punctuation and spaces have become underscores.
    const char* what;
    std::string components; // the plist text after <key>AudioComponents</key>; empty: no key
    // False leaves Contents/MacOS empty, although the plist still names an executable.
    bool withExecutable;
    bool withInfoPlist;
    OSStatus expected;
};

// One AudioComponents entry of manufacturer 'QvBd'; `type` is a plist value.
std::string entry(const std::string& subtype, const std::string& extra,
                  const std::string& factory = "TestGainFactory",
                  const std::string& type = "<string>aufx</string>") {
    // The arguments are pasted in without escaping, which lets a case pass any plist text. `type`
    // is a whole element, so a case can swap the string for an integer, and `extra` takes complete
    // key and value pairs that land inside the dictionary.
    return "<dict><key>type</key>" + type + "<key>subtype</key><string>" + subtype +
           "</string><key>manufacturer</key><string>QvBd</string><key>name</key>"
           "<string>Bad</string><key>factoryFunction</key><string>" +
           factory + "</string>" + extra + "</dict>";
}

// Builds a fresh bundle folder for each case and removes it afterwards; the test body then fills
// in as much of the bundle as the case asks for.
class BadBundleTest : public ::testing::TestWithParam<BadBundle> {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the counter
        // separates the cases within one process. The counter is advanced here, so the body sees
        // the next number: the folder ending in -0 gets the identifier ending in .1.
        folder_ = fs::temp_directory_path() / ("quavelle-bad-bundle-" + std::to_string(getpid()) +
                                               "-" + std::to_string(counter++) + ".component");
        fs::create_directories(folder_ / "Contents" / "MacOS");
    }
    // Runs after a failed body too. remove_all deletes the symbolic link itself and does not
    // follow it, so the real test executable survives.
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    // Static because GoogleTest constructs a new fixture object for each case; an ordinary member
    // would start at 0 every time and give the same folder again.
    static inline int counter = 0;
};

TEST_P(BadBundleTest, RegistersNothing) {
    const BadBundle& bad = GetParam();
    // The block matters: the stream closes at its end, which flushes the plist to disk before
    // registration reads it.
    if (bad.withInfoPlist) {
        std::ofstream plist(folder_ / "Contents" / "Info.plist");
        plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                 "<key>CFBundleExecutable</key><string>TestGain</string>"
                 "<key>CFBundleIdentifier</key><string>com.quavelle.tests.bad."
              << counter << "</string>";
        // An empty string leaves the key out altogether, which is a different case from a key with
        // an unusable value.
        if (!bad.components.empty()) {
            plist << "<key>AudioComponents</key>" << bad.components;
        }
        plist << "</dict></plist>\n";
    }
    if (bad.withExecutable) {
        // The link carries the name given under CFBundleExecutable and leads to the working test
        // executable. With that in place, a refusal comes from the plist entries or from the
        // factory name, not from a missing binary.
        fs::create_symlink(TEST_GAIN_EXECUTABLE, folder_ / "Contents" / "MacOS" / "TestGain");
    }
    // A refused bundle must write 0, not leave the caller's old value standing.
    UInt32 count = 99;
    EXPECT_EQ(registerAt(folder_, &count), bad.expected);
    EXPECT_EQ(count, 0u);
    // The registry belongs to the process, so this search would also find an entry left behind by
    // an earlier case. It matters most for the bundle whose second entry is malformed: its first
    // entry is complete, yet it must not stay registered either.
    const AudioComponentDescription anyBad{0, 0, 0x51764264 /* 'QvBd' */, 0, 0};
    EXPECT_EQ(AudioComponentFindNext(nullptr, &anyBad), nullptr);
}

// A missing Info.plist is the one case with the file-not-found status; the others, including the
// missing executable, give the invalid-file status. The integer 4294967296 is 2 to the power of
// 32, one more than a four-byte code can hold, and cutting it to 32 bits would give 0, which a
// search treats as a wildcard. A version of "1" and a sandboxSafe of "yes" are refused because the
// plist type is wrong, however sensible the text looks.
INSTANTIATE_TEST_SUITE_P(
    Registration, BadBundleTest,
    ::testing::Values(
        BadBundle{"no Info.plist", "", true, false, kAudio_FileNotFoundError},
        BadBundle{"no AudioComponents", "", true, true, kAudioUnitErr_InvalidFile},
        // An unclosed element: the Info.plist is there but is no property list.
        BadBundle{"Info.plist malformed", "<array><dict>", true, true, kAudioUnitErr_InvalidFile},
        BadBundle{"AudioComponents not an array", "<string>x</string>", true, true,
                  kAudioUnitErr_InvalidFile},
        BadBundle{"entry not a dictionary", "<array><string>x</string></array>", true, true,
                  kAudioUnitErr_InvalidFile},
        BadBundle{"three-letter code", "<array>" + entry("abc", "") + "</array>", true, true,
                  kAudioUnitErr_InvalidFile},
        BadBundle{"code out of 32 bits",
                  "<array>" +
                      entry("bad1", "", "TestGainFactory", "<integer>4294967296</integer>") +
                      "</array>",
                  true, true, kAudioUnitErr_InvalidFile},
        BadBundle{"name missing",
                  "<array><dict><key>type</key><string>aufx</string><key>subtype</key>"
                  "<string>bad7</string><key>manufacturer</key><string>QvBd</string>"
                  "<key>factoryFunction</key><string>TestGainFactory</string></dict></array>",
                  true, true, kAudioUnitErr_InvalidFile},
        BadBundle{"version not a number",
                  "<array>" + entry("bad2", "<key>version</key><string>1</string>") + "</array>",
                  true, true, kAudioUnitErr_InvalidFile},
        BadBundle{"sandboxSafe not a boolean",
                  "<array>" + entry("bad3", "<key>sandboxSafe</key><string>yes</string>") +
                      "</array>",
                  true, true, kAudioUnitErr_InvalidFile},
        BadBundle{"factory symbol missing",
                  "<array>" + entry("bad4", "", "NoSuchFactory") + "</array>", true, true,
                  kAudioUnitErr_InvalidFile},
        BadBundle{"second entry malformed",
                  "<array>" + entry("bad5", "") +
                      "<dict><key>type</key><string>aufx</string></dict>" + "</array>",
                  true, true, kAudioUnitErr_InvalidFile},
        BadBundle{"executable missing", "<array>" + entry("bad6", "") + "</array>", false, true,
                  kAudioUnitErr_InvalidFile}),
    [](const ::testing::TestParamInfo<BadBundle>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must be unique within the suite. "no Info.plist" becomes "no_Info_plist".
        std::string name = info.param.what;
        for (char& c : name) {
            // The cast is required because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

} // namespace
