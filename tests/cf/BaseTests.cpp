/*
 * Checks the rules that CoreFoundation objects of different types share (reference counts,
 * Create/Copy ownership, type identifiers, equality and hashing), then errors and dates. Most
 * objects from a Create or Copy call go straight into a CFRef with kCFAdopt, which takes over the
 * caller's reference without adding one, so exact retain counts can be asserted. The tests share
 * no objects and can run in any order. One test calls two functions compiled as C and compares the
 * string lengths they return with fixed numbers.
 */
#include "CFTestValues.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

// Both functions are defined in a C source, so without C linkage the C++ compiler would mangle
// these names and the link would fail.
extern "C" int cfCApiCheck(void);
extern "C" int cfCApiFormatCheck(void);

namespace {

TEST(CFBase, RetainAndReleaseMoveTheCount) {
    // Held as a raw pointer so that each retain and release is explicit. The count goes 1, 2, 1,
    // and the last CFRelease balances this create.
    CFStringRef text = CFStringCreateWithCString(nullptr, "counted", kCFStringEncodingUTF8);
    EXPECT_EQ(CFGetRetainCount(text), 1);
    EXPECT_EQ(CFRetain(text), text);
    EXPECT_EQ(CFGetRetainCount(text), 2);
    CFRelease(text);
    EXPECT_EQ(CFGetRetainCount(text), 1);
    CFRelease(text);
}

TEST(CFBase, NullIsIgnored) {
    EXPECT_EQ(CFRetain(nullptr), nullptr);
    CFRelease(nullptr);
    EXPECT_EQ(CFGetRetainCount(nullptr), 0);
    // Zero is reserved for null; EachTypeHasItsOwnIdentifier checks that no real type uses it.
    EXPECT_EQ(CFGetTypeID(nullptr), 0u);
    EXPECT_TRUE(CFEqual(nullptr, nullptr));
    const auto text = makeString("x");
    EXPECT_FALSE(CFEqual(text.get(), nullptr));
}

// Copying an immutable object gives the same object with one more reference; a mutable copy
// is always a new object that the caller owns alone.
TEST(CFBase, CopyRule) {
    const UInt8 bytes[] = {1, 2, 3};
    const auto text = makeString("copied");
    const auto data = CFRef(CFDataCreate(nullptr, bytes, 3), kCFAdopt);
    const void* values[] = {text.get()};
    const auto array = CFRef(CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks), kCFAdopt);
    const auto dictionary =
        CFRef(CFDictionaryCreate(nullptr, values, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                 &kCFTypeDictionaryValueCallBacks),
              kCFAdopt);
    // Read only after the array and the dictionary exist, because both retain the text they hold.
    // The text is therefore compared with this starting count, while the other three objects have
    // a single owner and must go from 1 to exactly 2.
    const CFIndex textCount = CFGetRetainCount(text.get());

    const auto textCopy = CFRef(CFStringCreateCopy(nullptr, text.get()), kCFAdopt);
    const auto dataCopy = CFRef(CFDataCreateCopy(nullptr, data.get()), kCFAdopt);
    const auto arrayCopy = CFRef(CFArrayCreateCopy(nullptr, array.get()), kCFAdopt);
    const auto dictionaryCopy = CFRef(CFDictionaryCreateCopy(nullptr, dictionary.get()), kCFAdopt);
    EXPECT_EQ(textCopy.get(), text.get());
    EXPECT_EQ(dataCopy.get(), data.get());
    EXPECT_EQ(arrayCopy.get(), array.get());
    EXPECT_EQ(dictionaryCopy.get(), dictionary.get());
    EXPECT_EQ(CFGetRetainCount(text.get()), textCount + 1);
    EXPECT_EQ(CFGetRetainCount(data.get()), 2);
    EXPECT_EQ(CFGetRetainCount(array.get()), 2);
    EXPECT_EQ(CFGetRetainCount(dictionary.get()), 2);

    // The 0 is the capacity argument and means no limit on growth, not an empty copy.
    const auto mutableData = CFRef(CFDataCreateMutableCopy(nullptr, 0, data.get()), kCFAdopt);
    const auto mutableArray = CFRef(CFArrayCreateMutableCopy(nullptr, 0, array.get()), kCFAdopt);
    const auto mutableDictionary =
        CFRef(CFDictionaryCreateMutableCopy(nullptr, 0, dictionary.get()), kCFAdopt);
    for (CFTypeRef copy : {CFTypeRef(mutableData.get()), CFTypeRef(mutableArray.get()),
                           CFTypeRef(mutableDictionary.get())}) {
        EXPECT_EQ(CFGetRetainCount(copy), 1);
    }
    // Casting to CFTypeRef gives both pointers one type to compare. The copies differ in address
    // but stay equal by content, mutable against immutable.
    EXPECT_NE(CFTypeRef(mutableData.get()), CFTypeRef(data.get()));
    EXPECT_TRUE(CFEqual(mutableData.get(), data.get()));
    EXPECT_TRUE(CFEqual(mutableArray.get(), array.get()));
    EXPECT_TRUE(CFEqual(mutableDictionary.get(), dictionary.get()));

    // A copy of a mutable object is a new immutable one.
    const auto frozen = CFRef(CFDataCreateCopy(nullptr, mutableData.get()), kCFAdopt);
    EXPECT_NE(CFTypeRef(frozen.get()), CFTypeRef(mutableData.get()));
    // The const_cast only satisfies the parameter type. Whether the bytes may be written is
    // decided by the object itself, so an immutable one yields null.
    EXPECT_EQ(CFDataGetMutableBytePtr(const_cast<CFMutableDataRef>(frozen.get())), nullptr);
}

TEST(CFBase, EachTypeHasItsOwnIdentifier) {
    // A set drops duplicates, so ten getters leave ten entries only if no two types share an
    // identifier.
    const std::set<CFTypeID> ids = {
        CFStringGetTypeID(), CFURLGetTypeID(),   CFNumberGetTypeID(),     CFBooleanGetTypeID(),
        CFDataGetTypeID(),   CFArrayGetTypeID(), CFDictionaryGetTypeID(), CFErrorGetTypeID(),
        CFDateGetTypeID(),   CFBundleGetTypeID()};
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(ids.count(0), 0u);
    const auto text = makeString("x");
    const auto number = makeNumber(1);
    EXPECT_EQ(CFGetTypeID(text.get()), CFStringGetTypeID());
    EXPECT_EQ(CFGetTypeID(number.get()), CFNumberGetTypeID());
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
}

// Objects that are equal by value hash alike; objects of different types are never equal.
TEST(CFBase, EqualityAndHashing) {
    const UInt8 bytes[] = {9, 8, 7};
    const double one = 1.0;
    struct Pair {
        const char* name;
        CFRef<CFTypeRef> a;
        CFRef<CFTypeRef> b;
    };
    const SInt64 oneInteger = 1;
    // Takes over the reference it is given. A CFSTR constant is not owned by the caller, so the
    // row that uses one retains it first; otherwise the wrapper would release a reference nobody
    // took.
    const auto owned = [](CFTypeRef ref) { return CFRef<CFTypeRef>(ref, kCFAdopt); };
    const auto utf8 = [](const char* text) {
        return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    };
    const auto path = reinterpret_cast<const UInt8*>("/a/b");
    // Each row makes its two objects separately. The url row reaches one path by two routes, a
    // CFString and raw bytes, where 4 is the byte length of "/a/b" without the terminator.
    Pair pairs[] = {
        {"string", owned(utf8("same")), owned(utf8("same"))},
        {"constant and created string", owned(CFRetain(CFSTR("same"))), owned(utf8("same"))},
        {"integer and double", owned(CFNumberCreate(nullptr, kCFNumberSInt64Type, &oneInteger)),
         owned(CFNumberCreate(nullptr, kCFNumberFloat64Type, &one))},
        {"data", owned(CFDataCreate(nullptr, bytes, 3)), owned(CFDataCreate(nullptr, bytes, 3))},
        {"date", owned(CFDateCreate(nullptr, 12.5)), owned(CFDateCreate(nullptr, 12.5))},
        {"url",
         owned(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/a/b"), kCFURLPOSIXPathStyle, false)),
         owned(CFURLCreateFromFileSystemRepresentation(nullptr, path, 4, false))},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        // Two distinct objects are required, since comparing an object with itself would pass
        // without looking at its value.
        ASSERT_NE(pair.a.get(), pair.b.get());
        EXPECT_TRUE(CFEqual(pair.a.get(), pair.b.get()));
        // Hashed containers depend on this: if integer 1 and double 1.0 were equal but hashed
        // differently, a key stored as one could be missed when looked up as the other.
        EXPECT_EQ(CFHash(pair.a.get()), CFHash(pair.b.get()));
    }
    const auto textOne = makeString("1");
    const auto numberOne = makeNumber(1);
    EXPECT_FALSE(CFEqual(textOne.get(), numberOne.get()));
    EXPECT_FALSE(CFEqual(numberOne.get(), kCFBooleanTrue));
    // The temporary wrappers live until the end of the full expression, so the borrowed pointers
    // stay valid during the comparison.
    EXPECT_FALSE(CFEqual(makeString("a").get(), makeString("b").get()));
}

TEST(CFBase, WorksFromC) {
    // The first text is "C11 " plus an accented letter: six bytes of UTF-8 but five UTF-16 units.
    // The second formats 12 and 345 as "12-345", six units; it would return -1 if formatting
    // failed.
    EXPECT_EQ(cfCApiCheck(), 5);
    EXPECT_EQ(cfCApiFormatCheck(), 6);
}

TEST(CFError, KeepsDomainCodeAndDescription) {
    const void* keys[] = {kCFErrorDescriptionKey};
    const void* values[] = {CFSTR("what went wrong")};
    const auto info =
        CFRef(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                 &kCFTypeDictionaryValueCallBacks),
              kCFAdopt);
    const auto error = CFRef(CFErrorCreate(nullptr, kCFErrorDomainPOSIX, 2, info.get()), kCFAdopt);
    ASSERT_TRUE(error);
    EXPECT_EQ(CFErrorGetCode(error.get()), 2);
    EXPECT_TRUE(CFEqual(CFErrorGetDomain(error.get()), CFSTR("NSPOSIXErrorDomain")));
    const auto description = CFRef(CFErrorCopyDescription(error.get()), kCFAdopt);
    EXPECT_TRUE(CFEqual(description.get(), CFSTR("what went wrong")));
    const auto userInfo = CFRef(CFErrorCopyUserInfo(error.get()), kCFAdopt);
    EXPECT_TRUE(CFEqual(userInfo.get(), info.get()));

    // The localized description wins; without either, the text names domain and code.
    const void* localizedKeys[] = {kCFErrorDescriptionKey, kCFErrorLocalizedDescriptionKey};
    // Keys and values are matched by index, so both arrays must keep the same order and length.
    const void* localizedValues[] = {CFSTR("debug"), CFSTR("for people")};
    const auto localizedInfo =
        CFRef(CFDictionaryCreate(nullptr, localizedKeys, localizedValues, 2,
                                 &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks),
              kCFAdopt);
    const auto localized =
        CFRef(CFErrorCreate(nullptr, kCFErrorDomainOSStatus, -50, localizedInfo.get()), kCFAdopt);
    EXPECT_TRUE(CFEqual(CFRef(CFErrorCopyDescription(localized.get()), kCFAdopt).get(),
                        CFSTR("for people")));
    const auto bare = CFRef(CFErrorCreate(nullptr, kCFErrorDomainCocoa, 3840, nullptr), kCFAdopt);
    EXPECT_TRUE(
        CFEqual(CFRef(CFErrorCopyDescription(bare.get()), kCFAdopt).get(),
                CFSTR("The operation couldn't be completed. (NSCocoaErrorDomain error 3840.)")));
    // An error made with null user info still hands out a dictionary, an empty one, so callers
    // need no null check here.
    EXPECT_EQ(CFDictionaryGetCount(CFRef(CFErrorCopyUserInfo(bare.get()), kCFAdopt).get()), 0);
    // A domain is required: without one no error is created, and there is nothing to release.
    EXPECT_EQ(CFErrorCreate(nullptr, nullptr, 1, nullptr), nullptr);
}

TEST(CFDate, KeepsItsTimeAndKnowsTheEpoch) {
    const auto date = CFRef(CFDateCreate(nullptr, -1234.25), kCFAdopt);
    // Exact comparison is sound because .25 has an exact binary form. The negative value shows
    // that times before the reference moment are kept.
    EXPECT_EQ(CFDateGetAbsoluteTime(date.get()), -1234.25);
    // The clock is read twice; a few seconds covers a slow machine.
    const double now = CFAbsoluteTimeGetCurrent() + kCFAbsoluteTimeIntervalSince1970;
    // Adding the interval moves the CF clock onto the Unix scale. std::time counts whole seconds,
    // so the two can differ by almost one second even on a fast machine.
    EXPECT_NEAR(now, static_cast<double>(std::time(nullptr)), 5.0);
}

} // namespace
