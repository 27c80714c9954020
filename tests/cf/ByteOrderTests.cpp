#include <CoreFoundation/CFByteOrder.h>
#include <CoreFoundation/CoreFoundation.h>

#include <TargetConditionals.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

TEST(CFByteOrder, SwapsEveryWidth) {
    EXPECT_EQ(CFSwapInt16(0x1234), 0x3412);
    EXPECT_EQ(CFSwapInt32(0x12345678u), 0x78563412u);
    EXPECT_EQ(CFSwapInt64(0x0102030405060708ull), 0x0807060504030201ull);
}

// Stored big-endian bytes read back as the number they spell, whatever the host's order.
TEST(CFByteOrder, ConvertsBetweenTheHostAndStoredOrders) {
    const unsigned char big[4] = {0x12, 0x34, 0x56, 0x78};
    const unsigned char little[4] = {0x78, 0x56, 0x34, 0x12};
    std::uint32_t fromBig = 0;
    std::uint32_t fromLittle = 0;
    std::memcpy(&fromBig, big, sizeof fromBig);
    std::memcpy(&fromLittle, little, sizeof fromLittle);
    EXPECT_EQ(CFSwapInt32BigToHost(fromBig), 0x12345678u);
    EXPECT_EQ(CFSwapInt32LittleToHost(fromLittle), 0x12345678u);

    const std::uint32_t stored = CFSwapInt32HostToBig(0x12345678u);
    EXPECT_EQ(std::memcmp(&stored, big, sizeof stored), 0);
    const std::uint64_t wide = 0x0102030405060708ull;
    EXPECT_EQ(CFSwapInt64BigToHost(CFSwapInt64HostToBig(wide)), wide);
    EXPECT_EQ(CFSwapInt16LittleToHost(CFSwapInt16HostToLittle(0xBEEF)), 0xBEEF);
}

TEST(TargetConditionals, DescribeTheMachineBuiltFor) {
    EXPECT_EQ(CFByteOrderGetCurrent(), std::endian::native == std::endian::big
                                           ? CFByteOrderBigEndian
                                           : CFByteOrderLittleEndian);
    EXPECT_EQ(TARGET_RT_LITTLE_ENDIAN, std::endian::native == std::endian::little ? 1 : 0);
    EXPECT_EQ(TARGET_RT_LITTLE_ENDIAN + TARGET_RT_BIG_ENDIAN, 1);
    EXPECT_EQ(TARGET_RT_64_BIT, sizeof(void*) == 8 ? 1 : 0);
    // At most one processor switch is on, and on the machines this builds for, one is.
    EXPECT_EQ(TARGET_CPU_X86_64 + TARGET_CPU_X86 + TARGET_CPU_ARM64 + TARGET_CPU_ARM, 1);
    // No Apple system is the target: code that needs one stays out.
    EXPECT_EQ(TARGET_OS_MAC + TARGET_OS_OSX + TARGET_OS_IPHONE + TARGET_OS_WIN32, 0);
    EXPECT_EQ(TARGET_OS_LINUX, 1);
}

} // namespace
