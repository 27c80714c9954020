/*
 * Checks CFData as an owned byte buffer, first immutable, then mutable, then read through ranges.
 * Contents are compared by way of bytesOf, which copies them into a std::string. Calls with bad
 * arguments are expected to return null or do nothing, so the tests look for unchanged state
 * afterwards.
 */
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The length is passed explicitly, so zero bytes inside the data are kept instead of ending the
// string.
std::string bytesOf(CFDataRef data) {
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                       static_cast<std::size_t>(CFDataGetLength(data)));
}

TEST(CFData, CopiesTheBytesItIsGiven) {
    UInt8 bytes[] = {'a', 'b', 'c'};
    const auto data = CFRef(CFDataCreate(nullptr, bytes, 3), kCFAdopt);
    // Changing the source afterwards shows whether the data kept a pointer to it or made a copy.
    bytes[0] = 'z';
    EXPECT_EQ(bytesOf(data.get()), "abc");
    // The casts force an immutable object into the mutable calls: it must give no writable pointer
    // and ignore the append, leaving the length at 3.
    EXPECT_EQ(CFDataGetMutableBytePtr(const_cast<CFMutableDataRef>(data.get())), nullptr);
    CFDataAppendBytes(const_cast<CFMutableDataRef>(data.get()), bytes, 3);
    EXPECT_EQ(CFDataGetLength(data.get()), 3);
    // A negative length fails, and so does a null pointer with a positive length. Null with length
    // 0 is valid and gives empty data.
    EXPECT_EQ(CFDataCreate(nullptr, bytes, -1), nullptr);
    EXPECT_EQ(CFDataCreate(nullptr, nullptr, 2), nullptr);
    EXPECT_EQ(CFDataGetLength(CFRef(CFDataCreate(nullptr, nullptr, 0), kCFAdopt).get()), 0);
}

TEST(CFData, MutableDataGrowsAndShrinks) {
    const auto data = CFRef(CFDataCreateMutable(nullptr, 2), kCFAdopt);
    const UInt8 bytes[] = {'x', 'y', 'z'};
    CFDataAppendBytes(data.get(), bytes, 3);
    CFDataAppendBytes(data.get(), bytes, 1);
    EXPECT_EQ(bytesOf(data.get()), "xyzx"); // the capacity is only a hint
    CFDataGetMutableBytePtr(data.get())[0] = 'X';
    // Appending a buffer's own bytes survives the buffer moving as it grows.
    CFDataAppendBytes(data.get(), CFDataGetBytePtr(data.get()), CFDataGetLength(data.get()));
    EXPECT_EQ(bytesOf(data.get()), "XyzxXyzx");
    // Growing from 8 to 10 bytes must fill the new ones with zeros. The expected string needs its
    // explicit length, or it would end at the first zero.
    CFDataSetLength(data.get(), 10);
    EXPECT_EQ(bytesOf(data.get()), std::string("XyzxXyzx\0\0", 10));
    CFDataSetLength(data.get(), 2);
    EXPECT_EQ(bytesOf(data.get()), "Xy");
}

TEST(CFData, GetBytesCopiesOnlyARangeInside) {
    const UInt8 bytes[] = {1, 2, 3, 4, 5};
    const auto data = CFRef(CFDataCreate(nullptr, bytes, 5), kCFAdopt);
    UInt8 out[3] = {0, 0, 0};
    CFDataGetBytes(data.get(), CFRangeMake(1, 3), out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], 4);
    UInt8 untouched[3] = {9, 9, 9};
    // Bytes 3 to 5 run one past the end of five, and the next range starts before 0. Neither may
    // copy even the part that lies inside.
    CFDataGetBytes(data.get(), CFRangeMake(3, 3), untouched);
    CFDataGetBytes(data.get(), CFRangeMake(-1, 2), untouched);
    EXPECT_EQ(untouched[0], 9);
}

} // namespace
