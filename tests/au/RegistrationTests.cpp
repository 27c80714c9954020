// What the bundle's Info.plist registers, as a host finds it.
#include "BundleComponent.h"
#include "resources/QuavelleComponentInfo.h"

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
    for (int shift = 0; shift < 32; shift += 8)
        upperCase |= bool(std::isupper(int((description.componentManufacturer >> shift) & 0xFF)));
    EXPECT_TRUE(upperCase) << "the manufacturer code needs an upper-case letter";

    CFStringRef name = nullptr;
    ASSERT_EQ(AudioComponentCopyName(component, &name), noErr);
    const std::string text = stringOf(name);
    CFRelease(name);
    EXPECT_NE(text.find(": "), std::string::npos) << "\"Maker: Product\", got " << text;

    UInt32 version = 0;
    ASSERT_EQ(AudioComponentGetVersion(component, &version), noErr);
    EXPECT_EQ(version, UInt32(QUAVELLE_VERSION_MAJOR << 16 | QUAVELLE_VERSION_MINOR << 8 |
                              QUAVELLE_VERSION_PATCH));
}

TEST(Registration, LoadedBundleCarriesItsIdentityAndPicture) {
    ASSERT_NE(bundleComponent(), nullptr);
    CFStringRef identifier =
        CFStringCreateWithCString(kCFAllocatorDefault, kBundleIdentifier, kCFStringEncodingUTF8);
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier);
    CFRelease(identifier);
    ASSERT_NE(bundle, nullptr);

    auto version = static_cast<CFStringRef>(
        CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString")));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(stringOf(version), QUAVELLE_VERSION);

    CFURLRef picture = CFBundleCopyResourceURL(bundle, CFSTR("quavella"), CFSTR("png"), nullptr);
    EXPECT_NE(picture, nullptr);
    if (picture != nullptr)
        CFRelease(picture);
}

} // namespace
} // namespace Quavelle::Test
