/*
 * Exercises the Foundation layer the UI code builds on: path and format helpers, lookup of classes
 * by name, associated objects and bundles. The class tests share one registered probe class and
 * recognise it by its description. The bundle tests write a small bundle to disk first and delete
 * it afterwards, while the other tests work purely in memory.
 */
#include <Foundation/Foundation.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// Its fixed description tells an instance made through the registry from one made by a shadowing
// registration.
class RegistryProbe : public NSObject {
public:
    std::string description() const override { return "probe"; }
};
QUAVELLE_REGISTER_CLASS(RegistryProbe);

namespace {

TEST(NSStringPaths, DeletingAndAppendingComponents) {
    struct Case {
        const char* path;
        const char* deleted;
    };
    // A trailing slash does not count as a component, so "/a/b/" loses "b". The root stays as it
    // is, a bare name leaves an empty string, and a doubled slash is removed whole.
    for (const Case& c : {Case{"/a/b/Quavelle.component", "/a/b"}, Case{"/a/b/", "/a"},
                          Case{"/a", "/"}, Case{"/", "/"}, Case{"name", ""}, Case{"a//b", "a"}})
        EXPECT_EQ(NSString::stringByDeletingLastPathComponent(c.path), c.deleted) << c.path;

    struct Join {
        const char* path;
        const char* component;
        const char* joined;
    };
    // Exactly one slash must end up at the joint, whether the path, the component or neither
    // brings one. An empty path adds none, so the result stays relative.
    for (const Join& c : {Join{"/a/b", "assets/quavella.png", "/a/b/assets/quavella.png"},
                          Join{"/a/b/", "x", "/a/b/x"}, Join{"/", "x", "/x"}, Join{"", "x", "x"},
                          Join{"/a", "/x", "/a/x"}})
        EXPECT_EQ(NSString::stringByAppendingPathComponent(c.path, c.component), c.joined)
            << c.path << " + " << c.component;
}

TEST(NSStringFormat, AppliesPrintfFormats) {
    EXPECT_EQ(NSString::stringWithFormat("%.1f Hz", 1.0), "1.0 Hz");
    EXPECT_EQ(NSString::stringWithFormat("%.2f", 0.5), "0.50");
    EXPECT_EQ(NSString::stringWithFormat("v%s", "2.3"), "v2.3");
}

TEST(ClassRegistry, FindsRegisteredClassesByNameAndCreatesInstances) {
    Class probe = NSClassFromString("RegistryProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->name(), "RegistryProbe");
    auto instance = probe->create();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->description(), "probe");
    EXPECT_EQ(instance->className(), "RegistryProbe");
    EXPECT_EQ(NSClassFromString("NoSuchClass"), nullptr);
}

// The newest registration of a name wins while its object exists, and its destruction brings the
// earlier one back. Code that keeps a registration must therefore keep the object alive.
TEST(ClassRegistry, ALaterRegistrationShadowsUntilItGoesAway) {
    Class original = NSClassFromString("RegistryProbe");
    {
        ObjCClassRegistration shadow("RegistryProbe",
                                     [] { return NSObject::alloc<NSObject>()->init(); });
        EXPECT_NE(NSClassFromString("RegistryProbe"), original);
        EXPECT_NE(NSClassFromString("RegistryProbe")->create()->description(), "probe");
    }
    EXPECT_EQ(NSClassFromString("RegistryProbe"), original);
}

TEST(AssociatedObjects, RetainedValuesLiveAsLongAsTheirOwner) {
    static const char kKey[] = "parameterBridge";
    // Has the same text as `kKey` but is a separate array with its own address, so a lookup that
    // compared characters would wrongly find the value.
    static const char kSameText[] = "parameterBridge";
    auto owner = NSObject::alloc<NSObject>()->init();
    std::weak_ptr<NSObject> watched;
    {
        auto value = NSObject::alloc<NSObject>()->init();
        // A weak pointer observes the value without keeping it alive. Once the inner block ends,
        // the association is what holds it.
        watched = value;
        objc_setAssociatedObject(owner.get(), kKey, value, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
    }
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(objc_getAssociatedObject(owner.get(), kKey), watched.lock());
    EXPECT_EQ(objc_getAssociatedObject(owner.get(), kSameText), nullptr); // keys are addresses
    // Dropping the last reference to the owner must release its associated values too.
    owner.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(AssociatedObjects, AssignHoldsWeaklyAndNullRemoves) {
    // Just the address serves as the key; the value stored there does not matter.
    static const char kKey = 0;
    auto owner = NSObject::alloc<NSObject>()->init();
    auto value = NSObject::alloc<NSObject>()->init();
    objc_setAssociatedObject(owner.get(), &kKey, value, OBJC_ASSOCIATION_ASSIGN);
    EXPECT_EQ(objc_getAssociatedObject(owner.get(), &kKey), value);
    // The association held no reference, so the value dies here and the lookup gives null instead
    // of a dangling pointer.
    value.reset();
    EXPECT_EQ(objc_getAssociatedObject(owner.get(), &kKey), nullptr);

    auto kept = NSObject::alloc<NSObject>()->init();
    objc_setAssociatedObject(owner.get(), &kKey, kept, OBJC_ASSOCIATION_RETAIN);
    // Storing null removes the entry and releases the retained value, which is why the use count
    // below is back to 1, the local pointer alone.
    objc_setAssociatedObject(owner.get(), &kKey, nullptr, OBJC_ASSOCIATION_RETAIN);
    EXPECT_EQ(objc_getAssociatedObject(owner.get(), &kKey), nullptr);
    EXPECT_EQ(kept.use_count(), 1);
}

// A bundle written by the test: Info.plist and one resource, no executable. Each test
// runs in its own process, in parallel, so each gets its own folder.
class NSBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart. Ids get reused, so a folder left behind by an
        // earlier run is removed before the new one is written.
        root_ = std::filesystem::path(QUAVELLE_UI_TEST_OUTPUT) /
                ("Fixture-" + std::to_string(getpid()) + ".component");
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Contents" / "Resources");
        std::ofstream(root_ / "Contents" / "Info.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>CFBundleIdentifier</key><string>com.example.fixture</string>
  <key>CFBundleShortVersionString</key><string>2.3</string>
  <key>SomeNumber</key><integer>7</integer>
</dict></plist>
)";
        std::ofstream(root_ / "Contents" / "Resources" / "quavella.png") << "pixels";
    }

    void TearDown() override {
        // Selects the overload that reports errors through this variable instead of throwing, so a
        // failed clean-up does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path root_;
};

TEST_F(NSBundleTest, ResourcesAndInfoKeys) {
    auto bundle = NSBundle::bundleWithPath(root_.string());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(std::filesystem::path(bundle->bundlePath()), root_);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.example.fixture");
    const auto resource = bundle->pathForResource("quavella", "png");
    ASSERT_TRUE(resource.has_value());
    EXPECT_EQ(std::filesystem::path(*resource), root_ / "Contents" / "Resources" / "quavella.png");
    EXPECT_FALSE(bundle->pathForResource("missing", "png").has_value());
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleShortVersionString"), "2.3");
    // The key is in the plist, but as an integer; this lookup yields strings, so the result is
    // empty just as for an absent key.
    EXPECT_FALSE(bundle->objectForInfoDictionaryKey("SomeNumber").has_value());
    EXPECT_FALSE(bundle->objectForInfoDictionaryKey("Absent").has_value());
}

TEST_F(NSBundleTest, NoBundleWhereThereIsNone) {
    // The folder exists but is not a bundle root, so an existing path alone is not enough.
    EXPECT_EQ(NSBundle::bundleWithPath((root_ / "Contents" / "Resources").string()), nullptr);
    // This test program is no loaded bundle, so its classes have none.
    EXPECT_EQ(NSBundle::bundleForClass(typeid(RegistryProbe)), nullptr);
}

} // namespace
