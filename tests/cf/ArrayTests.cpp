/*
 * Checks how CoreFoundation arrays own, compare and edit their elements. Ownership is observed
 * through retain counts, and edits through the order of the remaining elements. Objects from
 * Create functions are adopted into CFRef, so each test gives back its own references and the
 * counts it reads stay predictable.
 */
#include "CFTestValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CFArray, TypeCallbacksRetainWhatTheArrayHolds) {
    const auto value = makeString("held");
    {
        const auto array =
            CFRef(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks), kCFAdopt);
        CFArrayAppendValue(array.get(), value.get());
        CFArrayAppendValue(array.get(), value.get());
        // One reference belongs to the test and one to each of the two entries, although both
        // entries are the same object.
        EXPECT_EQ(CFGetRetainCount(value.get()), 3);
        CFArrayRemoveValueAtIndex(array.get(), 0);
        EXPECT_EQ(CFGetRetainCount(value.get()), 2);
    }
    // Destroying the array released the entry it still held, leaving only the test's own
    // reference.
    EXPECT_EQ(CFGetRetainCount(value.get()), 1);
}

TEST(CFArray, NullCallbacksKeepPointersWithoutOwningThem) {
    const auto value = makeString("borrowed");
    const auto equalValue = makeString("borrowed");
    const void* values[] = {value.get()};
    const auto plain = CFRef(CFArrayCreate(nullptr, values, 1, nullptr), kCFAdopt);
    const auto owning = CFRef(CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks), kCFAdopt);
    // One reference is the test's and one belongs to the owning array. The plain array adds none,
    // so value must outlive it.
    EXPECT_EQ(CFGetRetainCount(value.get()), 2);
    const CFRange all = CFRangeMake(0, 1);
    // Without callbacks elements are compared by address, so an equal string in another object is
    // not found. The owning array compares with CFEqual and does find it.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(plain.get(), all, equalValue.get()), kCFNotFound);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(plain.get(), all, value.get()), 0);
    EXPECT_TRUE(CFArrayContainsValue(owning.get(), all, equalValue.get()));
}

TEST(CFArray, EditsInPlace) {
    const auto array = CFRef(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks), kCFAdopt);
    CFArrayAppendValue(array.get(), CFSTR("b"));
    CFArrayInsertValueAtIndex(array.get(), 0, CFSTR("a"));
    CFArrayInsertValueAtIndex(array.get(), 2, CFSTR("d"));
    CFArraySetValueAtIndex(array.get(), 3, CFSTR("e")); // the count itself appends
    CFArraySetValueAtIndex(array.get(), 2, CFSTR("c"));
    // At this point the array is a, b, c, e. The next three calls use indices outside it and must
    // leave it unchanged.
    CFArrayInsertValueAtIndex(array.get(), 9, CFSTR("ignored"));
    CFArraySetValueAtIndex(array.get(), -1, CFSTR("ignored"));
    CFArrayRemoveValueAtIndex(array.get(), 7);

    std::vector<std::string> seen;
    // The lambda captures nothing, so it converts to the plain function pointer the API takes. The
    // vector reaches it through the context argument instead.
    CFArrayApplyFunction(
        array.get(), CFRangeMake(0, CFArrayGetCount(array.get())),
        [](const void* value, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(
                CFStringGetCStringPtr(static_cast<CFStringRef>(value), kCFStringEncodingUTF8));
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "e"}));
    // Index 4 is the count, one past the last element. Reading there or at -1 yields null.
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 4), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), -1), nullptr);

    const void* middle[2] = {};
    CFArrayGetValues(array.get(), CFRangeMake(1, 2), middle);
    // Compared by address, which relies on CFSTR giving the same object for the same literal.
    EXPECT_EQ(middle[0], CFSTR("b"));
    EXPECT_EQ(middle[1], CFSTR("c"));

    CFArrayRemoveAllValues(array.get());
    EXPECT_EQ(CFArrayGetCount(array.get()), 0);
}

TEST(CFArray, ImmutableArraysIgnoreEdits) {
    const void* values[] = {CFSTR("only")};
    const auto array = CFRef(CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks), kCFAdopt);
    // The cast only gets past the compiler. The array itself must remember that it is immutable
    // and ignore both calls.
    const auto writable = const_cast<CFMutableArrayRef>(array.get());
    CFArrayAppendValue(writable, CFSTR("more"));
    CFArrayRemoveAllValues(writable);
    EXPECT_EQ(CFArrayGetCount(array.get()), 1);
}

TEST(CFArray, EqualWhenTheElementsAreEqualInOrder) {
    const auto one = makeNumber(1);
    const auto two = makeNumber(2);
    const void* forwards[] = {one.get(), two.get()};
    const void* backwards[] = {two.get(), one.get()};
    const auto a = CFRef(CFArrayCreate(nullptr, forwards, 2, &kCFTypeArrayCallBacks), kCFAdopt);
    const auto b = CFRef(CFArrayCreateMutableCopy(nullptr, 0, a.get()), kCFAdopt);
    const auto c = CFRef(CFArrayCreate(nullptr, backwards, 2, &kCFTypeArrayCallBacks), kCFAdopt);
    // One array is immutable and the other mutable, so equality depends on the contents alone, and
    // the equal hashes must follow from it.
    EXPECT_TRUE(CFEqual(a.get(), b.get()));
    EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
    EXPECT_FALSE(CFEqual(a.get(), c.get()));
}

} // namespace
