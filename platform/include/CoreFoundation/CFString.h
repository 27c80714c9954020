#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>

#include <stdarg.h>

CF_EXTERN_C_BEGIN

typedef UInt32 CFStringEncoding;
enum {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100
};
#define kCFStringEncodingInvalidId (0xffffffffU)

typedef CFOptionFlags CFStringCompareFlags;
enum {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64
};

CF_EXPORT CFTypeID CFStringGetTypeID(void);

/* Only UTF-8 and ASCII are supported; other encodings, and bytes that are not valid in the
   encoding, give NULL. */
CF_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                                CFStringEncoding encoding);
/* numBytes may include NUL characters, which become part of the string. With
   isExternalRepresentation a leading UTF-8 byte order mark is dropped. */
CF_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes,
                                              CFIndex numBytes, CFStringEncoding encoding,
                                              Boolean isExternalRepresentation);
/* Strings are immutable: the copy is the same object, retained. */
CF_EXPORT CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);

/* A string formatted as C's printf formats (formatOptions is ignored). An object conversion
   (%@) is not supported, and neither is a result that is not valid UTF-8: both give NULL. */
CF_EXPORT CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                               CFStringRef format, ...);
CF_EXPORT CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc,
                                                           CFDictionaryRef formatOptions,
                                                           CFStringRef format, va_list arguments);

/* Length in UTF-16 code units: a character outside the Basic Multilingual Plane counts 2. */
CF_EXPORT CFIndex CFStringGetLength(CFStringRef theString);
/* Bytes needed for `length` UTF-16 units in `encoding`, without the terminating NUL. */
CF_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);

/* Writes a NUL-terminated copy; false (buffer contents unspecified) when the buffer is too
   small or a character is not representable in `encoding`. */
CF_EXPORT Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                                     CFStringEncoding encoding);
/* The string's own storage when it is already in `encoding`, valid while the string lives;
   otherwise NULL. */
CF_EXPORT const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);

/* Compares UTF-16 code units in order; kCFCompareCaseInsensitive folds ASCII letters only.
   The other flags are accepted and have no effect. */
CF_EXPORT CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                             CFStringCompareFlags compareOptions);

/* The string behind CFSTR: one immortal object per distinct text, for the life of the process.
   Retaining or releasing it has no effect. Invalid UTF-8 is replaced by U+FFFD. Each use looks
   the text up under a lock (and the first allocates), so keep CFSTR off the render thread. */
CF_EXPORT CFStringRef __CFStringMakeConstantString(const char* cStr);
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")

CF_EXTERN_C_END
