/*
 * Checks CFDictionary lookup, editing, ordering, ownership and equality. Most tests start from
 * typeDictionary, whose callbacks retain entries and compare them by value; one test passes null
 * callbacks to show the contrast. Retain counts show when the dictionary takes or gives up a
 * reference, and keysInOrder exposes the stored order. Several checks compare value pointers, so
 * they depend on equal CFSTR literals being one object.
 */
#include "CFTestValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The CFType callbacks make the dictionary retain keys and values and match them with CFEqual and
// CFHash. A capacity of 0 sets no limit on growth.
CFRef<CFMutableDictionaryRef> typeDictionary() {
    return CFRef(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks),
                 kCFAdopt);
}

// The keys must be CFStrings with a direct UTF-8 pointer. They are borrowed from the dictionary,
// so their text is copied before returning.
std::vector<std::string> keysInOrder(CFDictionaryRef dictionary) {
    // CFDictionaryGetKeysAndValues writes one pointer per entry without a bounds check, so the
    // array must have the full count beforehand.
    std::vector<const void*> keys(static_cast<std::size_t>(CFDictionaryGetCount(dictionary)));
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), nullptr);
    std::vector<std::string> names;
    for (const void* key : keys) {
        names.emplace_back(
            CFStringGetCStringPtr(static_cast<CFStringRef>(key), kCFStringEncodingUTF8));
    }
    return names;
}

TEST(CFDictionary, FindsKeysByValueNotIdentity) {
    const auto dictionary = typeDictionary();
    const auto key = makeString("rate");
    CFDictionarySetValue(dictionary.get(), key.get(), CFSTR("1"));
    // This is a separate object with the same text, so finding the entry through it takes
    // comparison by value.
    const auto sameText = makeString("rate");
    EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), sameText.get()), CFSTR("1"));
    EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), CFSTR("rate")), CFSTR("1"));
    EXPECT_TRUE(CFDictionaryContainsKey(dictionary.get(), sameText.get()));
    EXPECT_FALSE(CFDictionaryContainsKey(dictionary.get(), CFSTR("depth")));
    // Values are matched by the value callbacks, so a newly made "1" counts as present too.
    EXPECT_TRUE(CFDictionaryContainsValue(dictionary.get(), makeString("1").get()));
    const void* value = nullptr;
    EXPECT_FALSE(CFDictionaryGetValueIfPresent(dictionary.get(), CFSTR("depth"), &value));
    // A failed lookup must leave the caller's variable alone.
    EXPECT_EQ(value, nullptr);
    // A number key equal to an integer-valued double is the same key.
    const double two = 2.0;
    // The key is stored as the integer 2 and looked up as the double 2.0, which works only if both
    // the hash and the equality of the two agree.
    CFDictionarySetValue(dictionary.get(), makeNumber(2).get(), CFSTR("two"));
    EXPECT_EQ(CFDictionaryGetValue(
                  dictionary.get(),
                  CFRef(CFNumberCreate(nullptr, kCFNumberFloat64Type, &two), kCFAdopt).get()),
              CFSTR("two"));
}

TEST(CFDictionary, AddSetReplaceAndRemove) {
    const auto dictionary = typeDictionary();
    const auto first = makeString("first");
    const auto second = makeString("second");
    CFDictionaryAddValue(dictionary.get(), CFSTR("k"), first.get());
    // Adding to a key that is present changes nothing, so the first value stays.
    CFDictionaryAddValue(dictionary.get(), CFSTR("k"), second.get());
    EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), CFSTR("k")), first.get());
    // Replacing works only on a key that is present; it must not insert one.
    CFDictionaryReplaceValue(dictionary.get(), CFSTR("absent"), second.get());
    EXPECT_FALSE(CFDictionaryContainsKey(dictionary.get(), CFSTR("absent")));
    // One reference is held by the CFRef and one by the dictionary.
    EXPECT_EQ(CFGetRetainCount(first.get()), 2);
    CFDictionarySetValue(dictionary.get(), CFSTR("k"), second.get());
    EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), CFSTR("k")), second.get());
    EXPECT_EQ(CFGetRetainCount(first.get()), 1); // the old value is released
    EXPECT_EQ(CFGetRetainCount(second.get()), 2);
    CFDictionaryRemoveValue(dictionary.get(), CFSTR("k"));
    // Removal gives back the dictionary's reference, leaving only the CFRef's.
    EXPECT_EQ(CFGetRetainCount(second.get()), 1);
    EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 0);
}

TEST(CFDictionary, KeepsInsertionOrderThroughRemovals) {
    const auto dictionary = typeDictionary();
    std::vector<std::string> expected;
    // Of 200 keys, the 67 with a number divisible by 3 (0, 3, up to 198) are removed later. The
    // other 133 are noted here in insertion order.
    for (int i = 0; i < 200; ++i) {
        const std::string name = "key" + std::to_string(i);
        CFDictionarySetValue(dictionary.get(), makeString(name.c_str()).get(), makeNumber(i).get());
        if (i % 3 != 0) {
            expected.push_back(name);
        }
    }
    for (int i = 0; i < 200; i += 3) {
        CFDictionaryRemoveValue(dictionary.get(),
                                makeString(("key" + std::to_string(i)).c_str()).get());
    }
    EXPECT_EQ(keysInOrder(dictionary.get()), expected);
    // Order alone does not prove that lookup still works after so many removals, so each survivor
    // is found again by key and its number is matched to its name.
    for (const std::string& name : expected) {
        const auto number = static_cast<CFNumberRef>(
            CFDictionaryGetValue(dictionary.get(), makeString(name.c_str()).get()));
        SInt32 value = -1;
        ASSERT_TRUE(CFNumberGetValue(number, kCFNumberSInt32Type, &value)) << name;
        EXPECT_EQ("key" + std::to_string(value), name);
    }
}

TEST(CFDictionary, NullCallbacksUseIdentityAndOwnNothing) {
    const auto key = makeString("key");
    const auto value = makeString("value");
    // This dictionary retains nothing, so its keys and values must outlive it. They do, because
    // they are declared first and locals are destroyed in reverse order.
    const auto dictionary =
        CFRef(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr), kCFAdopt);
    CFDictionarySetValue(dictionary.get(), key.get(), value.get());
    EXPECT_EQ(CFGetRetainCount(key.get()), 1);
    EXPECT_EQ(CFGetRetainCount(value.get()), 1);
    EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), key.get()), value.get());
    // Equal text in another object is a different key when only pointers are compared.
    EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), makeString("key").get()), nullptr);
    // Non-object keys work too, as they do for callers that map integers.
    CFDictionarySetValue(dictionary.get(), reinterpret_cast<const void*>(42), value.get());
    EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), reinterpret_cast<const void*>(42)),
              value.get());
}

TEST(CFDictionary, CreateKeepsTheLastValueOfARepeatedKey) {
    // "a" first gets "1" and later "3". The repeat overwrites the entry instead of adding one, so
    // three pairs give two entries.
    const void* keys[] = {CFSTR("a"), CFSTR("b"), CFSTR("a")};
    const void* values[] = {CFSTR("1"), CFSTR("2"), CFSTR("3")};
    const auto dictionary =
        CFRef(CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                 &kCFTypeDictionaryValueCallBacks),
              kCFAdopt);
    EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 2);
    EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), CFSTR("a")), CFSTR("3"));
    CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(dictionary.get()), CFSTR("c"),
                         CFSTR("4"));
    EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 2); // immutable
}

TEST(CFDictionary, CopiesAreIndependentAndEqualRegardlessOfOrder) {
    const auto original = typeDictionary();
    CFDictionarySetValue(original.get(), CFSTR("x"), makeNumber(1).get());
    CFDictionarySetValue(original.get(), CFSTR("y"), makeNumber(2).get());
    const auto copy = CFRef(CFDictionaryCreateMutableCopy(nullptr, 0, original.get()), kCFAdopt);
    // Adding "z" to the copy must leave the original at two entries.
    CFDictionarySetValue(copy.get(), CFSTR("z"), makeNumber(3).get());
    EXPECT_EQ(CFDictionaryGetCount(original.get()), 2);

    const auto reordered = typeDictionary();
    CFDictionarySetValue(reordered.get(), CFSTR("y"), makeNumber(2).get());
    CFDictionarySetValue(reordered.get(), CFSTR("x"), makeNumber(1).get());
    EXPECT_TRUE(CFEqual(original.get(), reordered.get()));
    // Equal objects must have equal hashes, so a dictionary's hash cannot depend on insertion
    // order.
    EXPECT_EQ(CFHash(original.get()), CFHash(reordered.get()));
    EXPECT_FALSE(CFEqual(original.get(), copy.get()));
    // Keys and count still match, so only a comparison of the values can tell the two apart.
    CFDictionarySetValue(reordered.get(), CFSTR("x"), makeNumber(5).get());
    EXPECT_FALSE(CFEqual(original.get(), reordered.get()));
}

} // namespace
