/*
 * Covers the well-formed side of property lists: writing, reading back, validity, mutability and
 * deep copies. Most tests start from makeSampleState, write it with CFPropertyListCreateData and
 * read the bytes through readPropertyList, so their expected counts, keys and dates depend on that
 * sample. Values that cannot be written, such as a self-containing array, are checked for a clean
 * refusal with an error.
 */
#include "CFTestValues.h"
#include "PropertyListSamples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Carries no state of its own; the parameter is the format to write, so the test body runs once
// for XML and once for binary.
class PropertyListRoundTrip : public testing::TestWithParam<CFPropertyListFormat> {};

TEST_P(PropertyListRoundTrip, ANestedDictionaryComesBackEqual) {
    const auto state = makeSampleState();
    CFErrorRef error = nullptr;
    const auto data =
        CFRef(CFPropertyListCreateData(nullptr, state.get(), GetParam(), 0, &error), kCFAdopt);
    ASSERT_TRUE(data);
    EXPECT_EQ(error, nullptr);
    // Zero is neither of the two formats tested, so the comparison below shows that the reader
    // filled it in.
    CFPropertyListFormat format = 0;
    const auto back = readPropertyList(bytesOf(data.get()), &format);
    ASSERT_TRUE(back);
    EXPECT_EQ(format, GetParam());
    EXPECT_TRUE(CFEqual(back.get(), state.get()));
    // Writing is deterministic: the same list gives the same bytes.
    const auto again =
        CFRef(CFPropertyListCreateData(nullptr, back.get(), GetParam(), 0, nullptr), kCFAdopt);
    // The second write starts from the dictionary that was read back, not from `state`, so the
    // bytes must not depend on how or in what order a dictionary was filled.
    EXPECT_EQ(bytesOf(again.get()), bytesOf(data.get()));
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListRoundTrip,
                         testing::Values(kCFPropertyListXMLFormat_v1_0,
                                         kCFPropertyListBinaryFormat_v1_0),
                         [](const auto& info) {
                             return info.param == kCFPropertyListXMLFormat_v1_0 ? "XML" : "Binary";
                         });

TEST(CFPropertyList, XmlIsTheDocumentedFormWithSortedKeys) {
    const auto data = CFRef(CFPropertyListCreateData(nullptr, makeSampleState().get(),
                                                     kCFPropertyListXMLFormat_v1_0, 0, nullptr),
                            kCFAdopt);
    const std::string xml = bytesOf(data.get());
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(xml.find("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""),
              std::string::npos);
    EXPECT_NE(xml.find("<key>escaped &lt;&amp;&gt; \"text\"</key>"), std::string::npos);
    EXPECT_NE(xml.find("<integer>-9223372036854775808</integer>"), std::string::npos);
    // The sample date is 631152000 seconds after the start of 2001: 7305 days of 86400 seconds, or
    // twenty years.
    EXPECT_NE(xml.find("<date>2021-01-01T00:00:00Z</date>"), std::string::npos);
    // makeSampleState adds version first, then flag, then data, so output in insertion order would
    // fail here.
    EXPECT_LT(xml.find("<key>data</key>"), xml.find("<key>flag</key>"));
    EXPECT_LT(xml.find("<key>flag</key>"), xml.find("<key>version</key>"));
}

// A quarter of a second is exact both in a double and in whole microseconds, so the times can be
// compared with ==. The date is itself the root, with no container around it.
TEST(CFPropertyList, BinaryKeepsFractionalSeconds) {
    const auto date = CFRef(CFDateCreate(nullptr, 1000.25), kCFAdopt);
    const auto data = CFRef(
        CFPropertyListCreateData(nullptr, date.get(), kCFPropertyListBinaryFormat_v1_0, 0, nullptr),
        kCFAdopt);
    const auto back = readPropertyList(bytesOf(data.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(back.get())), 1000.25);
}

TEST(CFPropertyList, ReadsHandWrittenXml) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<!-- a preset -->
<plist version="1.0">
<dict>
	<key>name</key>
	<string>Wide &amp; slow &#x263A;</string>
	<!-- between entries -->
	<key>raw</key><string><![CDATA[a & b]]></string>
	<key>hex</key><integer>0x10</integer>
	<key>plus</key><integer>+7</integer>
	<key>real</key><real>-2.5e-1</real>
	<key>inf</key><real>+infinity</real>
	<key>on</key><true/>
	<key>off</key><false></false>
	<key>none</key><array/>
	<key>bytes</key><data>
	AAEC
	</data>
</dict>
</plist>
)";
    CFPropertyListFormat format = 0;
    const auto plist = readPropertyList(xml, &format);
    ASSERT_TRUE(plist);
    EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
    const auto dictionary = static_cast<CFDictionaryRef>(plist.get());
    // Returns a borrowed reference that is good while `plist` lives, or null when the key is
    // absent.
    const auto value = [&](const char* key) {
        return CFDictionaryGetValue(dictionary, makeString(key).get());
    };
    EXPECT_TRUE(CFEqual(value("name"), makeString("Wide & slow \xE2\x98\xBA").get()));
    EXPECT_TRUE(CFEqual(value("raw"), CFSTR("a & b")));
    // The 0x prefix makes the integer text hexadecimal, so 0x10 reads as 16.
    EXPECT_TRUE(CFEqual(value("hex"), makeNumber(16).get()));
    EXPECT_TRUE(CFEqual(value("plus"), makeNumber(7).get()));
    double real = 0;
    ASSERT_TRUE(
        CFNumberGetValue(static_cast<CFNumberRef>(value("real")), kCFNumberFloat64Type, &real));
    EXPECT_EQ(real, -0.25);
    ASSERT_TRUE(
        CFNumberGetValue(static_cast<CFNumberRef>(value("inf")), kCFNumberFloat64Type, &real));
    EXPECT_GT(real, 1e308);
    // Compared by address, because CFBoolean has just two shared instances.
    EXPECT_EQ(value("on"), kCFBooleanTrue);
    EXPECT_EQ(value("off"), kCFBooleanFalse);
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(value("none"))), 0);
    // AAEC is base64 for the bytes 0, 1, 2. The length is given because the first byte is NUL and
    // would otherwise end the string at once.
    EXPECT_EQ(bytesOf(static_cast<CFDataRef>(value("bytes"))), std::string("\0\1\2", 3));
}

TEST(CFPropertyList, MutabilityOptions) {
    const auto data = CFRef(CFPropertyListCreateData(nullptr, makeSampleState().get(),
                                                     kCFPropertyListBinaryFormat_v1_0, 0, nullptr),
                            kCFAdopt);
    // Each option is tried on the root dictionary, on the array inside it and on a data leaf, to
    // show how far down mutability reaches.
    const struct {
        CFOptionFlags option;
        bool mutableContainers;
        bool mutableData;
    } cases[] = {{kCFPropertyListImmutable, false, false},
                 {kCFPropertyListMutableContainers, true, false},
                 {kCFPropertyListMutableContainersAndLeaves, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const auto plist = readPropertyList(bytesOf(data.get()), nullptr, nullptr, c.option);
        auto dictionary = static_cast<CFMutableDictionaryRef>(const_cast<void*>(plist.get()));
        const CFIndex count = CFDictionaryGetCount(dictionary);
        // The cast is made even for the immutable case: the test expects a mutating call on an
        // immutable container to leave its count alone.
        CFDictionarySetValue(dictionary, CFSTR("added"), CFSTR("x"));
        EXPECT_EQ(CFDictionaryGetCount(dictionary), count + (c.mutableContainers ? 1 : 0));
        auto nested = static_cast<CFMutableArrayRef>(
            const_cast<void*>(CFDictionaryGetValue(dictionary, CFSTR("list"))));
        CFArrayAppendValue(nested, CFSTR("x"));
        EXPECT_EQ(CFArrayGetCount(nested), 4 + (c.mutableContainers ? 1 : 0));
        auto bytes = static_cast<CFMutableDataRef>(
            const_cast<void*>(CFDictionaryGetValue(dictionary, CFSTR("data"))));
        // Only mutable data is expected to hand out a writable pointer, so null here means the
        // leaf is immutable.
        EXPECT_EQ(CFDataGetMutableBytePtr(bytes) != nullptr, c.mutableData);
    }
}

// Makes `array` hold itself; the returned holder breaks the cycle again when it goes.
struct SelfContaining {
    // The array has two references once built, one from this member and one from its own element.
    CFRef<CFMutableArrayRef> array =
        CFRef(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks), kCFAdopt);
    SelfContaining() { CFArrayAppendValue(array.get(), array.get()); }
    // Runs before the member is destroyed, so the array is still alive. Without it, the array's
    // reference to itself would keep it from being freed.
    ~SelfContaining() { CFArrayRemoveAllValues(array.get()); }
};

TEST(CFPropertyList, RefusesToWriteWhatIsNotAPropertyList) {
    SelfContaining cycle;
    const auto numberKeyed =
        CFRef(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                        &kCFTypeDictionaryValueCallBacks),
              kCFAdopt);
    CFDictionarySetValue(numberKeyed.get(), makeNumber(1).get(), CFSTR("one"));
    const UInt8 withNul[] = {'a', 0, 'b'};
    // Built from bytes with a length of 3, since a C string would end at the NUL.
    const auto nulString =
        CFRef(CFStringCreateWithBytes(nullptr, withNul, 3, kCFStringEncodingUTF8, false), kCFAdopt);
    const auto url = CFRef(
        CFURLCreateWithFileSystemPath(nullptr, CFSTR("/x"), kCFURLPOSIXPathStyle, false), kCFAdopt);
    const auto farDate = CFRef(CFDateCreate(nullptr, 1e12), kCFAdopt);
    // The table borrows its values; the owners declared above must outlive the loop.
    const struct {
        const char* name;
        CFTypeRef value;
    } cases[] = {{"a cycle", cycle.array.get()},         {"a number key", numberKeyed.get()},
                 {"a NUL character", nulString.get()},   {"a URL", url.get()},
                 {"a date out of range", farDate.get()}, {"NULL", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const CFPropertyListFormat format :
             {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
            CFErrorRef rawError = nullptr;
            EXPECT_EQ(CFPropertyListCreateData(nullptr, c.value, format, 0, &rawError), nullptr);
            // Adopted before the assertions, so the error is released even when one of them leaves
            // the test early.
            const auto error = CFRef(rawError, kCFAdopt);
            ASSERT_TRUE(error);
            EXPECT_TRUE(CFEqual(CFErrorGetDomain(error.get()), kCFErrorDomainCocoa));
            EXPECT_EQ(CFErrorGetCode(error.get()), 3852);
        }
    }
    // The OpenStep format is refused for writing even for a plain string, although Validity below
    // expects the same kind of value to count as valid for it.
    EXPECT_EQ(
        CFPropertyListCreateData(nullptr, CFSTR("x"), kCFPropertyListOpenStepFormat, 0, nullptr),
        nullptr);
}

TEST(CFPropertyList, Validity) {
    SelfContaining cycle;
    const auto state = makeSampleState();
    EXPECT_TRUE(CFPropertyListIsValid(state.get(), kCFPropertyListXMLFormat_v1_0));
    EXPECT_TRUE(CFPropertyListIsValid(state.get(), kCFPropertyListBinaryFormat_v1_0));
    EXPECT_FALSE(CFPropertyListIsValid(state.get(), kCFPropertyListOpenStepFormat));
    EXPECT_TRUE(CFPropertyListIsValid(CFSTR("text"), kCFPropertyListOpenStepFormat));
    EXPECT_FALSE(CFPropertyListIsValid(cycle.array.get(), kCFPropertyListBinaryFormat_v1_0));
    // 7 is not a property list format, so even a good list must be reported as invalid.
    EXPECT_FALSE(CFPropertyListIsValid(state.get(), 7));
}

TEST(CFPropertyList, DeepCopyMakesNewContainers) {
    const auto state = makeSampleState();
    const auto copy =
        CFRef(CFPropertyListCreateDeepCopy(nullptr, state.get(), kCFPropertyListMutableContainers),
              kCFAdopt);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(CFEqual(copy.get(), state.get()));
    const auto copiedList =
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(copy.get()), CFSTR("list"));
    EXPECT_NE(copiedList, CFDictionaryGetValue(state.get(), CFSTR("list")));
    // Appending works only because the copy was made with mutable containers. The count goes from
    // 4 to 5, and the final comparison shows that the original list did not grow with it.
    CFArrayAppendValue(static_cast<CFMutableArrayRef>(const_cast<void*>(copiedList)),
                       CFSTR("more"));
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(copiedList)), 5);
    EXPECT_FALSE(CFEqual(copy.get(), state.get()));

    // A copy that followed the array into itself would not end, so the call must notice the cycle
    // and return null.
    SelfContaining cycle;
    EXPECT_EQ(CFPropertyListCreateDeepCopy(nullptr, cycle.array.get(), kCFPropertyListImmutable),
              nullptr);
}

} // namespace
