/*
 * Checks that damaged property list bytes are turned down with a read error instead of being
 * partly accepted. Bad XML is written out as text, while bad binary files mostly come from
 * binaryPlist and binaryArray, so one field can be wrong in an otherwise well-formed file. Refused
 * cases go through expectRefused, and several tests also read a similar good file, so a reader
 * that refused everything would fail too.
 */
#include "PropertyListSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Property list input comes from saved state and preset files: whatever it holds must give
// NULL and a read error, never a crash, a hang or runaway memory.

namespace {

using namespace std::string_literals;

// ASSERT_TRUE leaves only this helper when no error came back, which keeps CFErrorGetDomain from
// being handed null; a caller's loop still goes on to its next case.
void expectRefused(const std::string& bytes) {
    CFRef<CFErrorRef> error;
    const auto plist = readPropertyList(bytes, nullptr, &error);
    EXPECT_FALSE(plist);
    ASSERT_TRUE(error);
    EXPECT_TRUE(CFEqual(CFErrorGetDomain(error.get()), kCFErrorDomainCocoa));
    EXPECT_EQ(CFErrorGetCode(error.get()), kCFPropertyListReadCorruptError);
}

std::string wrap(const std::string& value) {
    return "<plist version=\"1.0\">" + value + "</plist>";
}

// Depth 2 gives open, open, close, close. With `closed` false the text stops at its deepest point
// and the closing plist tag from wrap follows directly.
std::string nested(const std::string& open, const std::string& close, std::size_t depth,
                   bool closed = true) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    if (closed) {
        for (std::size_t i = 0; i < depth; ++i) {
            text += close;
        }
    }
    return wrap(text);
}

TEST(CFPropertyListMalformed, RefusesBadXml) {
    // The two long integers lie just outside SInt64, at 2^63 and -2^63 - 1. The key with \0 needs
    // the s suffix: a plain literal would be cut at the NUL on its way into std::string.
    const std::string cases[] = {
        "",
        "not a property list",
        "<plist>",
        wrap(""),
        wrap("<integer>1</integer><integer>2</integer>"),
        wrap("<integer>1</integer>") + "trailing",
        wrap("<dict><key>a</key></dict>"),
        wrap("<dict><string>a</string><string>b</string></dict>"),
        wrap("<dict><key>a</key><key>b</key></dict>"),
        wrap("<key>a</key>"),
        wrap("<array><integer>1</integer>"),
        wrap("<array></dict>"),
        wrap("<integer>12abc</integer>"),
        wrap("<integer></integer>"),
        wrap("<integer>9223372036854775808</integer>"),
        wrap("<integer>-9223372036854775809</integer>"),
        wrap("<real>abc</real>"),
        wrap("<real>1e</real>"),
        wrap("<date>2020-13-01T00:00:00Z</date>"),
        wrap("<date>yesterday</date>"),
        wrap("<data>a</data>"),
        wrap("<data>ab=c</data>"),
        wrap("<string>&bogus;</string>"),
        wrap("<string>&#0;</string>"),
        wrap("<string>&#xD800;</string>"),
        wrap("<string>\xFF</string>"),
        wrap("<dict><key>a\0b</key><true/></dict>"s),
        wrap("<string>unterminated"),
        wrap("<uid>1</uid>"),
        wrap("<array attr=\"x\"></array>"),
        wrap("<!-- <array> --><true/>") + "<!-- unterminated",
        "<!DOCTYPE plist [<!ENTITY x \"y\">]>" + wrap("<string>&x;</string>"),
        wrap("<string><![CDATA[</string><array>]]></string>"),
        "<plist/>",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        expectRefused(bytes);
    }
}

TEST(CFPropertyListMalformed, RefusesBadBinary) {
    const std::string one = "\x10\x01";
    const std::string valid = binaryPlist({one}, 0);
    ASSERT_TRUE(readPropertyList(valid));
    std::string badOffsetSize = valid;
    // The trailer is the last 32 bytes, and six zeros come before the offset size, which puts it
    // 32 - 6 = 26 bytes from the end.
    badOffsetSize[badOffsetSize.size() - 26] = 9;
    std::string topOutside = valid;
    // This is the low byte of the top object index, just before the 8-byte table offset. It
    // becomes 5 in a file whose one object has index 0.
    topOutside[topOutside.size() - 9] = 5;
    // An object's first byte has its type in the high half and a size or count in the low half:
    // 0x14 is an integer of 2^4 = 16 bytes. Dictionaries list key references before value
    // references, so D1 00 01 00 02 takes object 1 as key and object 2 as value.
    const std::string cases[] = {
        "bplist00",
        "bplist01" + valid.substr(8),
        badOffsetSize,
        topOutside,
        binaryPlist({"\x00"s}, 0),                             // null has no CF type
        binaryPlist({"\x80\x01"s}, 0),                         // a keyed-archiver UID
        binaryPlist({"\xC1\x00\x00"s}, 0),                     // a set
        binaryPlist({"\x14\x01"s + std::string(15, '\0')}, 0), // 2^120
        binaryPlist({"\x5F\x10\xFF"
                     "abc"s},
                    0),                                         // a length beyond the object area
        binaryPlist({"\x4F\x14"s + std::string(8, '\xFF')}, 0), // a bad length marker
        binaryPlist({binaryArray({1})}, 0),                     // a reference to no object
        binaryPlist({binaryArray({0})}, 0),                     // an array holding itself
        binaryPlist({"\xD1\x00\x01\x00\x02"s, "\x10\x01"s, "\x10\x02"s}, 0),  // a number key
        binaryPlist({"\x51\xFF"}, 0),                                         // invalid text
        binaryPlist({"\xD1\x00\x01\x00\x02"s, "\x52k\x00"s, "\x10\x01"s}, 0), // a NUL in a key
        binaryPlist({"\x33\x44\x15\xAF\x1D\x78\xB5\x8C\x40"s}, 0),            // a date 1e20 s away
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        expectRefused(bytes);
    }
}

TEST(CFPropertyListMalformed, NestingIsBoundedAt512) {
    EXPECT_TRUE(readPropertyList(nested("<array>", "</array>", 512)));
    expectRefused(nested("<array>", "</array>", 513));
    expectRefused(nested("<dict><key>k</key>", "</dict>", 100000));
    expectRefused(nested("<array>", "", 300000, false));

    // Object 0 is an empty array and each later object holds the one before it, so depth 3 gives
    // [[[]]] with object 2 on top. Indices must stay below 65536, as references are written in two
    // bytes.
    const auto binaryChain = [](std::size_t depth) {
        std::vector<std::string> objects = {binaryArray({})};
        for (std::size_t i = 1; i < depth; ++i) {
            objects.push_back(binaryArray({static_cast<unsigned>(i - 1)}));
        }
        return binaryPlist(objects, static_cast<unsigned>(depth - 1));
    };
    EXPECT_TRUE(readPropertyList(binaryChain(512)));
    expectRefused(binaryChain(513));
    expectRefused(binaryChain(60000));
}

// Each level refers twice to the level below: a small file that expands exponentially.
TEST(CFPropertyListMalformed, RefusesSharedReferenceBombs) {
    // Expanded, object 40 stands for 2^40 copies of the string, yet the file has 41 objects. There
    // is no cycle, so looking for cycles alone would not stop it.
    std::vector<std::string> objects = {"\x51x"};
    for (unsigned level = 1; level <= 40; ++level) {
        objects.push_back(binaryArray({level - 1, level - 1}));
    }
    expectRefused(binaryPlist(objects, 40));

    // Modest sharing, as writers produce for repeated keys, is fine.
    std::vector<std::string> shared = {"\x51k"s, "\x10\x01"s};
    std::vector<unsigned> dictionaries;
    // Objects 2 to 51 are dictionaries sharing key object 0 and value object 1; the array that
    // holds them becomes object 52, the top.
    for (unsigned i = 0; i < 50; ++i) {
        shared.push_back("\xD1\x00\x00\x00\x01"s);
        dictionaries.push_back(2 + i);
    }
    shared.push_back(binaryArray(dictionaries));
    const auto plist = readPropertyList(binaryPlist(shared, 52));
    ASSERT_TRUE(plist);
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(plist.get())), 50);
}

// Every cut of a valid file is refused, and no single corrupted byte crashes the reader.
TEST(CFPropertyListMalformed, TruncatedAndCorruptedFiles) {
    const auto state = makeSampleState();
    for (const CFPropertyListFormat format :
         {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        const std::string valid = bytesOf(
            CFRef(CFPropertyListCreateData(nullptr, state.get(), format, 0, nullptr), kCFAdopt)
                .get());
        ASSERT_FALSE(valid.empty());
        // An XML file minus its last line ends before </plist>; a binary one loses its trailer.
        const std::size_t lastCut =
            format == kCFPropertyListXMLFormat_v1_0 ? valid.rfind("</plist>") + 1 : valid.size();
        for (std::size_t length = 0; length < lastCut; ++length) {
            SCOPED_TRACE(length);
            ASSERT_FALSE(readPropertyList(valid.substr(0, length)));
        }
        if (format == kCFPropertyListBinaryFormat_v1_0) {
            for (std::size_t at = 0; at < valid.size(); ++at) {
                std::string corrupted = valid;
                corrupted[at] = static_cast<char>(corrupted[at] ^ 0xFF);
                // The result goes unchecked because a flipped byte inside a data object, for one,
                // can leave a valid file. What counts is that the call returns.
                readPropertyList(corrupted);
            }
        }
    }
}

} // namespace
