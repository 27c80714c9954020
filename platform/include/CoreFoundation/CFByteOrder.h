/*
 * Chooses at compile time, from the compiler's byte order macros, whether each host conversion
 * swaps bytes or returns its argument unchanged. The named conversions go through two helper
 * macros, which call the unconditional swaps only where host and stored order differ. Everything
 * works on integer values, so a caller first copies stored bytes into an integer of the right
 * width, and passes a float as its bit pattern, since an implicit conversion would change the
 * number.
 */
#pragma once

/* Byte order of the host and conversions between it and the big- and little-endian orders of
   stored data (saved state, files). Inline, as on the platform. */

#include <CoreFoundation/CFBase.h>

#include <stdint.h>

CF_EXTERN_C_BEGIN

typedef CFIndex CFByteOrder;
/* CFByteOrderGetCurrent never returns the Unknown value. */
enum { CFByteOrderUnknown = 0, CFByteOrderLittleEndian = 1, CFByteOrderBigEndian = 2 };

static inline CFByteOrder CFByteOrderGetCurrent(void) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return CFByteOrderBigEndian;
#else
    return CFByteOrderLittleEndian;
#endif
}

/* Swaps whatever the host order is: 0x1234 gives 0x3412. */
static inline uint16_t CFSwapInt16(uint16_t value) {
    return __builtin_bswap16(value);
}
static inline uint32_t CFSwapInt32(uint32_t value) {
    return __builtin_bswap32(value);
}
static inline uint64_t CFSwapInt64(uint64_t value) {
    return __builtin_bswap64(value);
}

#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
/* bits must be a literal 16, 32 or 64, because it is pasted into the name of the swap function. */
#define CF_BYTE_ORDER_FROM_BIG_(bits, value) (value)
#define CF_BYTE_ORDER_FROM_LITTLE_(bits, value) CFSwapInt##bits(value)
#else
/* Stored big-endian bytes 12 34 load here as 0x3412, and the swap restores 0x1234. */
#define CF_BYTE_ORDER_FROM_BIG_(bits, value) CFSwapInt##bits(value)
#define CF_BYTE_ORDER_FROM_LITTLE_(bits, value) (value)
#endif

/* A swap is its own inverse, so each direction is the same operation. */
static inline uint16_t CFSwapInt16BigToHost(uint16_t value) {
    return CF_BYTE_ORDER_FROM_BIG_(16, value);
}
static inline uint32_t CFSwapInt32BigToHost(uint32_t value) {
    return CF_BYTE_ORDER_FROM_BIG_(32, value);
}
static inline uint64_t CFSwapInt64BigToHost(uint64_t value) {
    return CF_BYTE_ORDER_FROM_BIG_(64, value);
}
static inline uint16_t CFSwapInt16HostToBig(uint16_t value) {
    return CF_BYTE_ORDER_FROM_BIG_(16, value);
}
static inline uint32_t CFSwapInt32HostToBig(uint32_t value) {
    return CF_BYTE_ORDER_FROM_BIG_(32, value);
}
/* On a little-endian host 1 becomes 0x0100000000000000, which lies in memory as seven zero bytes
   and then 01. */
static inline uint64_t CFSwapInt64HostToBig(uint64_t value) {
    return CF_BYTE_ORDER_FROM_BIG_(64, value);
}
static inline uint16_t CFSwapInt16LittleToHost(uint16_t value) {
    return CF_BYTE_ORDER_FROM_LITTLE_(16, value);
}
static inline uint32_t CFSwapInt32LittleToHost(uint32_t value) {
    return CF_BYTE_ORDER_FROM_LITTLE_(32, value);
}
static inline uint64_t CFSwapInt64LittleToHost(uint64_t value) {
    return CF_BYTE_ORDER_FROM_LITTLE_(64, value);
}
static inline uint16_t CFSwapInt16HostToLittle(uint16_t value) {
    return CF_BYTE_ORDER_FROM_LITTLE_(16, value);
}
static inline uint32_t CFSwapInt32HostToLittle(uint32_t value) {
    return CF_BYTE_ORDER_FROM_LITTLE_(32, value);
}
/* Unchanged on a little-endian host; a big-endian one swaps, so the lowest byte is stored first. */
static inline uint64_t CFSwapInt64HostToLittle(uint64_t value) {
    return CF_BYTE_ORDER_FROM_LITTLE_(64, value);
}

#undef CF_BYTE_ORDER_FROM_BIG_
#undef CF_BYTE_ORDER_FROM_LITTLE_

CF_EXTERN_C_END
