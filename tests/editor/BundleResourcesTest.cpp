// What the panel takes from the bundle that holds it: the pedal artwork (among its resources,
// else assets/quavella.png in the folder that holds the bundle) and its version string. Each
// case builds a small bundle around a copy of the built executable, loads it, and asks its
// view factory for a panel.
//
// Its own program: every loaded copy registers the factory class again, and the last one
// registered is the one a lookup by name finds from then on.

#include "tests/host/TemporaryFolder.h"

#include <AppKit/AUCocoaUIBase.h>
#include <AppKit/LayerBitmap.h>
#include <AppKit/NSImage.h>
#include <AppKit/PNGFile.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/NSBundle.h>
#include <Foundation/ObjCClass.h>
#include <QuartzCore/CATextLayer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <typeinfo>

namespace Quavelle::Test {
namespace {

namespace fs = std::filesystem;

enum class Picture { none, wide, square, garbage };

struct ResourceCase {
    const char* name;
    Picture resource;     // Contents/Resources/quavella.png
    Picture besideBundle; // assets/quavella.png next to the bundle
    const char* version;  // CFBundleShortVersionString; nullptr: no such key
    // Expected: the pedal layer's frame and the size of the picture it shows (none: empty).
    NSRect pedalFrame;
    std::optional<NSSize> shown;
    const char* versionText;
};

void PrintTo(const ResourceCase& c, std::ostream* os) {
    *os << c.name;
}

// A wide (2:1) picture and a square one tell the two places apart.
constexpr NSSize kWide = NSMakeSize(100, 50);
constexpr NSSize kSquare = NSMakeSize(80, 80);

void writePicture(Picture picture, const fs::path& path) {
    fs::create_directories(path.parent_path());
    if (picture == Picture::garbage) {
        std::ofstream(path, std::ios::binary) << "not a picture at all";
        return;
    }
    const NSSize size = picture == Picture::wide ? kWide : kSquare;
    LayerBitmap bitmap(int(size.width), int(size.height));
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, RGBA8{200, 40, 90, 255});
    ASSERT_TRUE(PNGFile::write(bitmap, path.string()));
}

std::string infoPlist(const std::string& identifier, const char* version) {
    std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleExecutable</key><string>Quavelle</string>
	<key>CFBundleIdentifier</key><string>)" +
                        identifier + R"(</string>
)";
    if (version)
        plist += "\t<key>CFBundleShortVersionString</key><string>" + std::string(version) +
                 "</string>\n";
    return plist + "</dict>\n</plist>\n";
}

class BundleResources : public ::testing::TestWithParam<ResourceCase> {
protected:
    // Builds the case's bundle, loads it and returns a panel made by its factory.
    std::shared_ptr<NSView> panelFromCaseBundle() {
        const ResourceCase& c = GetParam();
        const fs::path bundle = folder_ / "Case.component";
        fs::create_directories(bundle / "Contents/MacOS");
        // A copy, not a link: the loader takes a second name for the same file as the same
        // library, already loaded.
        fs::copy_file(QUAVELLE_BUNDLE_EXECUTABLE, bundle / "Contents/MacOS/Quavelle");
        // An identifier of its own, so the effect never takes this bundle for its own.
        std::ofstream(bundle / "Contents/Info.plist")
            << infoPlist(std::string("org.quavelle.test.") + c.name, c.version);
        if (c.resource != Picture::none)
            writePicture(c.resource, bundle / "Contents/Resources/quavella.png");
        if (c.besideBundle != Picture::none)
            writePicture(c.besideBundle, folder_ / "assets/quavella.png");

        const std::string path = bundle.string();
        const CFRef url(
            CFURLCreateFromFileSystemRepresentation(
                nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), true),
            kCFAdopt);
        const CFRef loaded(CFBundleCreate(nullptr, url.get()), kCFAdopt);
        if (!loaded || !CFBundleLoadExecutable(loaded.get()))
            return nullptr;

        const Class factoryClass = NSClassFromString("QuavelleCocoaViewFactory");
        if (!factoryClass)
            return nullptr;
        const std::shared_ptr<NSObject> object = factoryClass->create();
        const auto home = NSBundle::bundleForClass(typeid(*object));
        EXPECT_TRUE(home && home->bundlePath() == fs::canonical(bundle).string())
            << "the factory found is not the case bundle's";
        const auto factory = std::dynamic_pointer_cast<AUCocoaUIBase>(object);
        return factory ? factory->uiViewForAudioUnit(nullptr, NSMakeSize(400, 640)) : nullptr;
    }

    Host::TemporaryFolder folder_;
};

TEST_P(BundleResources, PedalImageAndVersionLabelComeFromTheBundle) {
    const ResourceCase& c = GetParam();
    const auto panel = panelFromCaseBundle();
    ASSERT_NE(panel, nullptr);
    const auto& layers = panel->layer()->sublayers();
    ASSERT_EQ(layers.size(), 5u);

    const auto pedal = layers[2];
    EXPECT_EQ(pedal->frame(), c.pedalFrame);
    if (c.shown) {
        ASSERT_NE(pedal->contents(), nullptr);
        EXPECT_EQ(pedal->contents()->size(), *c.shown);
        EXPECT_EQ(pedal->contentsGravity(), kCAGravityResizeAspect);
    } else {
        EXPECT_EQ(pedal->contents(), nullptr);
    }

    const auto version = std::dynamic_pointer_cast<CATextLayer>(layers[4]);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->string(), c.versionText);
}

// A wide picture is shown full width, 200 high, centred and raised by 20: (0, 240, 400, 200);
// a square one (0, 140, 400, 400).
const NSRect kWideFrame = NSMakeRect(0, 240, 400, 200);
const NSRect kSquareFrame = NSMakeRect(0, 140, 400, 400);
const NSRect kNoPicture = NSMakeRect(0, 0, 400, 640);

INSTANTIATE_TEST_SUITE_P(
    Cases, BundleResources,
    ::testing::Values(ResourceCase{"resource", Picture::wide, Picture::square, "2.3", kWideFrame,
                                   kWide, "v2.3"},
                      ResourceCase{"besideBundle", Picture::none, Picture::square, nullptr,
                                   kSquareFrame, kSquare, "v1.0.0"},
                      ResourceCase{"unreadableResource", Picture::garbage, Picture::square, "2.3",
                                   kSquareFrame, kSquare, "v2.3"},
                      ResourceCase{"nowhere", Picture::none, Picture::none, nullptr, kNoPicture,
                                   std::nullopt, "v1.0.0"},
                      ResourceCase{"unreadableOnly", Picture::garbage, Picture::none, "10.4.1",
                                   kNoPicture, std::nullopt, "v10.4.1"}),
    [](const ::testing::TestParamInfo<ResourceCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace Quavelle::Test
