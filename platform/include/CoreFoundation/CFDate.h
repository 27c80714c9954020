/*
 * Represents time as a double count of seconds, which CFDateCreate wraps in an object and
 * CFDateGetAbsoluteTime reads back.
 */
#pragma once

#include <CoreFoundation/CFBase.h>

CF_EXTERN_C_BEGIN

/* Seconds relative to 2001-01-01 00:00:00 UTC. */
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

/* Add to an absolute time for Unix time: 0 becomes 978307200. */
CF_EXPORT const CFTimeInterval kCFAbsoluteTimeIntervalSince1970;

CF_EXPORT CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

typedef const struct __CFDate* CFDateRef;

CF_EXPORT CFTypeID CFDateGetTypeID(void);
CF_EXPORT CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CF_EXPORT CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);

CF_EXTERN_C_END
