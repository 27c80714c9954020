/*
 * Puts CFString through its public calls: UTF-8 in and out, lengths in UTF-16 units, refused
 * encodings, comparison, formatting and the constants behind CFSTR. One parameterised body takes
 * each TextCase through creation, copying out and direct access, while the other tests stand alone
 * and share no state. Created strings that a test keeps go into CFRef with kCFAdopt, directly or
 * through makeString, which gives their +1 reference back at the end of the scope. Calls that must
 * return null are compared bare, since there is then nothing to release.
 */
#include "CFTestValues.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// The text is a std::string so that a case can hold a NUL. The length counts UTF-16 units, not
// bytes or characters: "a", U+1F600 and "z" are 6 bytes and 3 characters but 4 units, since
// U+1F600 takes a surrogate pair.
struct TextCase {
    const char* name;
    std::string utf8;
    CFIndex utf16Length;
};

class StringRoundTrip : public testing::TestWithParam<TextCase> {};

TEST_P(StringRoundTrip, KeepsTheTextAndCountsUtf16Units) {
    const TextCase& text = GetParam();
    // The byte count is passed explicitly, so the text goes in whole even when a NUL sits in the
    // middle.
    const auto string =
        CFRef(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.utf8.data()),
                                      static_cast<CFIndex>(text.utf8.size()), kCFStringEncodingUTF8,
                                      false),
              kCFAdopt);
    ASSERT_TRUE(string);
    EXPECT_EQ(CFStringGetLength(string.get()), text.utf16Length);

    // The bound is worked out from UTF-16 units, and the added 1 is for the terminator. The "cjk"
    // case needs three bytes for each unit: 2 units must give room for 6 bytes and the NUL.
    const CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(string.get()), kCFStringEncodingUTF8) +
        1;
    ASSERT_GE(size, static_cast<CFIndex>(text.utf8.size()) + 1);
    std::vector<char> buffer(static_cast<std::size_t>(size));
    ASSERT_TRUE(CFStringGetCString(string.get(), buffer.data(), size, kCFStringEncodingUTF8));
    // A C string read from the buffer stops at the first NUL, so "a\0b" is compared as "a".
    // Without a NUL, find gives npos and substr keeps the whole text.
    const std::size_t end = text.utf8.find('\0');
    EXPECT_EQ(std::string(buffer.data()), text.utf8.substr(0, end));
    const char* pointer = CFStringGetCStringPtr(string.get(), kCFStringEncodingUTF8);
    ASSERT_NE(pointer, nullptr);
    // Reading by size instead of up to a NUL also checks the bytes after an embedded one.
    EXPECT_EQ(std::string(pointer, text.utf8.size()), text.utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, StringRoundTrip,
                         testing::Values(TextCase{"empty", "", 0},
                                         TextCase{"ascii", "Quavelle chorus", 15},
                                         TextCase{"latin", "d\xC3\xA9j\xC3\xA0 vu", 7},
                                         TextCase{"cjk", "\xE6\x97\xA5\xE6\x9C\xAC", 2},
                                         TextCase{"outside the BMP", "a\xF0\x9F\x98\x80z", 4},
                                         TextCase{"embedded NUL", std::string("a\0b", 3), 3}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in test
                             // names, so "outside the BMP" becomes "outside_the_BMP". The cast to
                             // unsigned char is needed because isalnum is undefined for negative
                             // char values.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(CFString, RefusesMalformedUtf8) {
    // The last entry puts a stray continuation byte after good text, so a reader that kept the
    // valid prefix "abc" would fail here.
    const char* bad[] = {"\xC3",             // truncated
                         "\xC0\xAF",         // overlong '/'
                         "\xED\xA0\x80",     // a UTF-16 surrogate
                         "\xF4\x90\x80\x80", // above U+10FFFF
                         "\xFF",
                         "abc\x80"};
    for (const char* text : bad) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8), nullptr);
    }
}

TEST(CFString, AsciiOnlyForAsciiText) {
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingASCII), nullptr);
    // The text is plain ASCII, so it is the encoding itself that is refused.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "plain", kCFStringEncodingMacRoman), nullptr);
    const auto ascii =
        CFRef(CFStringCreateWithCString(nullptr, "plain", kCFStringEncodingASCII), kCFAdopt);
    ASSERT_TRUE(ascii);
    EXPECT_STREQ(CFStringGetCStringPtr(ascii.get(), kCFStringEncodingASCII), "plain");

    const auto accented = makeString("caf\xC3\xA9");
    char buffer[16];
    // The text needs 6 bytes with its terminator and the buffer has 16, so only the encoding can
    // make this fail. The UTF-8 call below succeeds with the same buffer.
    EXPECT_FALSE(CFStringGetCString(accented.get(), buffer, sizeof buffer, kCFStringEncodingASCII));
    EXPECT_EQ(CFStringGetCStringPtr(accented.get(), kCFStringEncodingASCII), nullptr);
    EXPECT_TRUE(CFStringGetCString(accented.get(), buffer, sizeof buffer, kCFStringEncodingUTF8));
}

TEST(CFString, GetCStringNeedsRoomForTheTerminator) {
    const auto text = makeString("abc");
    char buffer[4];
    // Three bytes hold the letters but not the NUL, and the call must fail instead of cutting the
    // text short.
    EXPECT_FALSE(CFStringGetCString(text.get(), buffer, 3, kCFStringEncodingUTF8));
    ASSERT_TRUE(CFStringGetCString(text.get(), buffer, 4, kCFStringEncodingUTF8));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_FALSE(CFStringGetCString(text.get(), nullptr, 4, kCFStringEncodingUTF8));
}

TEST(CFString, ExternalRepresentationDropsTheByteOrderMark) {
    // The first three bytes are U+FEFF in UTF-8. Read as an external representation they are
    // dropped, leaving "hi"; otherwise they stay as one unit, which makes the length 3.
    const UInt8 bytes[] = {0xEF, 0xBB, 0xBF, 'h', 'i'};
    const auto external =
        CFRef(CFStringCreateWithBytes(nullptr, bytes, 5, kCFStringEncodingUTF8, true), kCFAdopt);
    const auto internal =
        CFRef(CFStringCreateWithBytes(nullptr, bytes, 5, kCFStringEncodingUTF8, false), kCFAdopt);
    EXPECT_TRUE(CFEqual(external.get(), CFSTR("hi")));
    EXPECT_EQ(CFStringGetLength(internal.get()), 3);
}

TEST(CFString, ConstantStringsAreInternedAndImmortal) {
    // The same literal must give the same pointer, while a string created at run time with that
    // text is a different object that only compares equal.
    CFStringRef first = CFSTR("interned text");
    EXPECT_EQ(CFSTR("interned text"), first);
    EXPECT_NE(CFSTR("other text"), first);
    const auto created = makeString("interned text");
    EXPECT_NE(created.get(), first);
    EXPECT_TRUE(CFEqual(created.get(), first));

    const CFIndex count = CFGetRetainCount(first);
    CFRetain(first);
    // Ten releases against one retain would destroy an ordinary object. A constant must keep its
    // count and its text.
    for (int i = 0; i < 10; ++i) {
        CFRelease(first);
    }
    EXPECT_EQ(CFGetRetainCount(first), count);
    EXPECT_STREQ(CFStringGetCStringPtr(first, kCFStringEncodingUTF8), "interned text");
    // A copy of a constant is the constant itself.
    EXPECT_EQ(CFStringCreateCopy(nullptr, first), first);
}

TEST(CFString, ConstantStringReplacesInvalidUtf8) {
    // The literal is split because a "b" straight after \xFF would be read as another hex digit.
    // The bad byte becomes U+FFFD, EF BF BD in UTF-8, where CFStringCreateWithCString returns
    // null.
    EXPECT_STREQ(CFStringGetCStringPtr(CFSTR("a\xFF"
                                             "b"),
                                       kCFStringEncodingUTF8),
                 "a\xEF\xBF\xBD"
                 "b");
}

struct CompareCase {
    const char* a;
    const char* b;
    CFStringCompareFlags flags;
    CFComparisonResult expected;
};

// Without flags the first differing unit decides, so "ABC" sorts before "abc" (0x41 < 0x61), and a
// prefix sorts before the longer text. Ignoring case, "abc" against "ABD" is settled by the third
// letter.
TEST(CFString, ComparesUtf16UnitsInOrder) {
    const CompareCase cases[] = {
        {"abc", "abc", 0, kCFCompareEqualTo},
        {"abc", "abd", 0, kCFCompareLessThan},
        {"abd", "abc", 0, kCFCompareGreaterThan},
        {"ab", "abc", 0, kCFCompareLessThan},
        {"", "a", 0, kCFCompareLessThan},
        {"ABC", "abc", 0, kCFCompareLessThan},
        {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"abc", "ABD", kCFCompareCaseInsensitive, kCFCompareLessThan},
        // U+FF61 sorts after U+1F600 in UTF-16 (0xFF61 > 0xD83D) though not in UTF-8 bytes.
        {"\xEF\xBD\xA1", "\xF0\x9F\x98\x80", 0, kCFCompareGreaterThan},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        // The temporary CFRefs live until the end of the full expression, so both strings outlast
        // the comparison.
        EXPECT_EQ(CFStringCompare(makeString(c.a).get(), makeString(c.b).get(), c.flags),
                  c.expected);
    }
}

// A null pointer becomes an empty string, because building a std::string from null is undefined.
// The callers assert that the string itself exists first.
std::string textOf(CFStringRef string) {
    const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
    return text != nullptr ? text : "";
}

TEST(CFString, FormatsAsPrintfDoes) {
    const auto decimal =
        CFRef(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%u"), 42u), kCFAdopt);
    ASSERT_TRUE(decimal);
    EXPECT_EQ(textOf(decimal.get()), "42");
    // The %s argument is taken as UTF-8: its two accented letters are two bytes each but one unit
    // each, so the 18-byte result has length 16.
    const auto mixed = CFRef(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s %d%% %.2f %x"),
                                                      "d\xC3\xA9j\xC3\xA0", -7, 0.25, 255u),
                             kCFAdopt);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(textOf(mixed.get()), "d\xC3\xA9j\xC3\xA0 -7% 0.25 ff");
    EXPECT_EQ(CFStringGetLength(mixed.get()), 16);
    // An empty format gives an empty string, not null.
    const auto empty = CFRef(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("")), kCFAdopt);
    ASSERT_TRUE(empty);
    EXPECT_EQ(CFStringGetLength(empty.get()), 0);
}

TEST(CFString, FormatRefusesObjectsInvalidTextAndNoFormat) {
    EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("name %@"), CFSTR("x")), nullptr);
    // Flags and a width between the percent sign and the at sign must not hide the object
    // conversion.
    EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%-4@"), CFSTR("x")), nullptr);
    // The format is fine here, but the argument is a truncated UTF-8 sequence, so the result could
    // not be valid text.
    EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s"), "\xC3"), nullptr);
    EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, nullptr), nullptr);
    // "%%@" is a percent sign and an at sign, not an object.
    const auto literal = CFRef(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%%@")), kCFAdopt);
    ASSERT_TRUE(literal);
    EXPECT_EQ(textOf(literal.get()), "%@");
}

} // namespace
