// The module's factory as a host reads it before making anything: the maker, the three
// classes with the identifiers cmake/Identity.cmake fixes, in all three of the format's records,
// and the module's description (moduleinfo.json), which must say the same.

#include "TestBundle.h"
#include "formats/PluginIdentity.h"
#include "vst3/interfaces/AudioProcessor.h"
#include "vst3/interfaces/EditController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

using namespace VST3;

// Widens each byte to one UTF-16 unit, which is right for ASCII alone: a letter that takes two
// bytes in UTF-8 would become two characters and no longer match the factory's text.
std::u16string u16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// What one class must report. The flags are compared with the second and third records and the
// subcategories with the second, since the first record is checked for the identifier, category
// and name alone.
struct ExpectedClass {
    Uid uid;
    std::string category;
    std::string name;
    std::uint32_t flags;
    std::string subCategories;
};

// The order counts: entry i is held against the factory's class i, and the module's description is
// read forwards through the same list.
std::vector<ExpectedClass> expectedClasses() {
    return {{uidFromHex(QUAVELLE_VST3_STEREO_UID), kVstAudioEffectClass, "Quavelle Chorus",
             kDistributable, "Fx|Modulation"},
            {uidFromHex(QUAVELLE_VST3_MONO_UID), kVstAudioEffectClass, "Quavelle Chorus Mono-In",
             kDistributable, "Fx|Modulation"},
            {uidFromHex(QUAVELLE_VST3_CONTROLLER_UID), kVstComponentControllerClass,
             "Quavelle Chorus Controller", 0, ""}};
}

TEST(Factory, NamesTheMaker) {
    // A module that did not load ends the test here, before its factory is used.
    ASSERT_EQ(testModule().error(), "");
    PFactoryInfo info{};
    ASSERT_EQ(testModule().factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, Identity::kMaintainerName);
    EXPECT_STREQ(info.url, Identity::kHomepage);
    EXPECT_EQ(std::string(info.email), std::string("mailto:") + Identity::kMaintainerEmail);
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
}

TEST(Factory, DescribesItsClassesInEveryRecord) {
    IPluginFactory3* factory = testModule().factory();
    ASSERT_NE(factory, nullptr) << testModule().error();
    const auto expected = expectedClasses();
    // Must hold before the loop, since the factory's count bounds the index into the expected
    // list: a fourth class would read past its three entries.
    ASSERT_EQ(factory->countClasses(), std::int32_t(expected.size()));
    for (std::int32_t i = 0; i < factory->countClasses(); ++i) {
        const ExpectedClass& e = expected[std::size_t(i)];
        SCOPED_TRACE(e.name);
        PClassInfo info{};
        ASSERT_EQ(factory->getClassInfo(i, &info), kResultOk);
        EXPECT_TRUE(e.uid.matches(info.cid));
        EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ(info.category, e.category);
        EXPECT_EQ(info.name, e.name);

        PClassInfo2 info2{};
        ASSERT_EQ(factory->getClassInfo2(i, &info2), kResultOk);
        EXPECT_TRUE(e.uid.matches(info2.cid));
        EXPECT_EQ(info2.name, e.name);
        EXPECT_EQ(info2.classFlags, e.flags);
        EXPECT_EQ(info2.subCategories, e.subCategories);
        EXPECT_STREQ(info2.vendor, Identity::kMaintainerName);
        EXPECT_STREQ(info2.version, Identity::kVersion);
        EXPECT_STREQ(info2.sdkVersion, "VST 3.7.14");

        PClassInfoW unicode{};
        ASSERT_EQ(factory->getClassInfoUnicode(i, &unicode), kResultOk);
        EXPECT_TRUE(e.uid.matches(unicode.cid));
        EXPECT_EQ(unicode.category, e.category);
        // The record's UTF-16 array is read up to its terminating zero, so the unused rest of the
        // array does not count.
        EXPECT_EQ(std::u16string(unicode.name), u16(e.name));
        EXPECT_EQ(unicode.classFlags, e.flags);
        EXPECT_EQ(std::u16string(unicode.vendor), u16(Identity::kMaintainerName));
        EXPECT_EQ(std::u16string(unicode.version), u16(Identity::kVersion));
    }
}

// Each processor class makes a component that names the controller class; the controller
// class makes a controller; neither makes the other's interfaces.
TEST(Factory, MakesEachClassWithItsInterfaces) {
    const VST3Module& module = testModule();
    const Uid controller = uidFromHex(QUAVELLE_VST3_CONTROLLER_UID);
    for (const PluginCase& plugin : kPluginCases) {
        SCOPED_TRACE(plugin.name);
        const auto component = module.create<IComponent>(plugin.uid());
        ASSERT_TRUE(component);
        EXPECT_TRUE(component.query<IAudioProcessor>());
        EXPECT_TRUE(component.query<IProcessContextRequirements>());
        EXPECT_FALSE(component.query<IEditController>());
        TUID named{};
        ASSERT_EQ(component->getControllerClassId(named), kResultOk);
        EXPECT_TRUE(controller.matches(named));
        // Asked for an interface the class lacks, create must give nothing, though the same
        // identifier made a component above.
        EXPECT_FALSE(module.create<IEditController>(plugin.uid()));
    }
    const auto editController = module.create<IEditController>(controller);
    ASSERT_TRUE(editController);
    EXPECT_FALSE(editController.query<IComponent>());
    EXPECT_FALSE(module.create<IComponent>(controller));
}

// The text of the string value after `"key": ` from `at` on, and where it ends; empty (and
// npos) when there is no more.
std::string stringAfter(const std::string& json, const std::string& key, std::size_t& at) {
    // Needs exactly one space after the colon, and ends the value at the next quote, escaped or
    // not. With "Name": "Abc" at 0, the opening is 9 characters long, the closing quote is found
    // at 12, and the text is the 3 characters from 9.
    const std::string opening = "\"" + key + "\": \"";
    const std::size_t start = json.find(opening, at);
    const std::size_t end =
        start == std::string::npos ? std::string::npos : json.find('"', start + opening.size());
    // Either the key or the closing quote is missing. Once the position is npos, later searches
    // from it find nothing either, so a caller that goes on gets empty strings.
    if (end == std::string::npos) {
        at = std::string::npos;
        return {};
    }
    at = end;
    return json.substr(start + opening.size(), end - start - opening.size());
}

// The description lists the factory's classes in its order, each by its ID, category and name.
TEST(Factory, TheModuleDescriptionSaysWhatTheFactoryDoes) {
    std::ifstream file(std::string(QUAVELLE_VST3_BUNDLE_DIR) +
                       "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file) << "no moduleinfo.json";
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    std::size_t at = 0;
    EXPECT_EQ(stringAfter(json, "Vendor", at), Identity::kMaintainerName);
    // Back to the start, so the version may stand before or after the vendor.
    at = 0;
    EXPECT_EQ(stringAfter(json, "Version", at), Identity::kVersion);
    // Skips what comes before the class list. If the list is missing, the position becomes npos,
    // the first CID comes back empty and the size check below fails.
    at = json.find("\"Classes\"");
    for (const ExpectedClass& e : expectedClasses()) {
        SCOPED_TRACE(e.name);
        // Each search goes on from where the last one ended, so an entry must give its CID,
        // category and name in that order; a name placed first would be passed over and the next
        // entry's taken.
        const std::string cid = stringAfter(json, "CID", at);
        ASSERT_EQ(cid.size(), 32u);
        EXPECT_TRUE(uidFromHex(cid) == e.uid) << cid;
        EXPECT_EQ(stringAfter(json, "Category", at), e.category);
        EXPECT_EQ(stringAfter(json, "Name", at), e.name);
    }
    // With the expected classes used up, another CID would mean a class the factory does not have.
    EXPECT_EQ(stringAfter(json, "CID", at), "");
}

} // namespace
} // namespace Quavelle::Test
