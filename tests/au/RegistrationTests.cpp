// What the bundle's Info.plist registers, as a host finds it.
#include "BundleComponent.h"
#include "resources/QuavelleComponentInfo.h"

#include <CoreFoundation/CFRef.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace Quavelle::Test {
namespace {

std::string stringOf(CFStringRef string) {
    char buffer[256] = {};
    CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8);
    return buffer;
}

TEST(Registration, DescribesAnEffectFromItsMaker) {
    const AudioComponent component = bundleComponent();
    ASSERT_NE(component, nullptr);

    AudioComponentDescription description{};
    ASSERT_EQ(AudioComponentGetDescription(component, &description), noErr);
    EXPECT_EQ(description.componentType, 0x61756678u); // 'aufx'
    bool upperCase = false;
    // Looks at the four bytes of the code in turn, at shifts 0, 8, 16 and 24. For a code such as
    // 'Abcd' only the last shift meets a capital. The mask keeps the argument within the range
    // that isupper accepts.
    for (int shift = 0; shift < 32; shift += 8)
        upperCase |= bool(std::isupper(int((description.componentManufacturer >> shift) & 0xFF)));
    EXPECT_TRUE(upperCase) << "the manufacturer code needs an upper-case letter";

    CFRef<CFStringRef> name;
    // The function follows the Copy rule, so the caller owns the name it writes and the CFRef
    // releases it.
    ASSERT_EQ(AudioComponentCopyName(component, name.receive()), noErr);
    const std::string text = stringOf(name.get());
    EXPECT_NE(text.find(": "), std::string::npos) << "\"Maker: Product\", got " << text;

    UInt32 version = 0;
    ASSERT_EQ(AudioComponentGetVersion(component, &version), noErr);
    // The version is packed as major, minor and patch in one word: 1.2.3 would be 0x00010203, or
    // 66051.
    EXPECT_EQ(version, UInt32(QUAVELLE_VERSION_MAJOR << 16 | QUAVELLE_VERSION_MINOR << 8 |
                              QUAVELLE_VERSION_PATCH));
}

TEST(Registration, LoadedBundleCarriesItsIdentityAndPicture) {
    // This comes first because the lookup by identifier below finds only bundles already known to
    // this process.
    ASSERT_NE(bundleComponent(), nullptr);
    const CFRef identifier(
        CFStringCreateWithCString(kCFAllocatorDefault, kBundleIdentifier, kCFStringEncodingUTF8),
        kCFAdopt);
    // A Get function: the bundle is borrowed, so it is not wrapped in a CFRef. The same goes for
    // the version string read from it.
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier.get());
    ASSERT_NE(bundle, nullptr);

    auto version = static_cast<CFStringRef>(
        CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString")));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(stringOf(version), QUAVELLE_VERSION);

    // A Copy function returns an owned URL, or null when the bundle has no such resource, so a
    // non-null result is the whole check.
    const CFRef picture(CFBundleCopyResourceURL(bundle, CFSTR("quavella"), CFSTR("png"), nullptr),
                        kCFAdopt);
    EXPECT_TRUE(picture);
}

} // namespace
} // namespace Quavelle::Test
