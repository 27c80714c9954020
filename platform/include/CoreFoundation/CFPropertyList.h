#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFError.h>

CF_EXTERN_C_BEGIN

/* A property list is a CFString, CFNumber, CFBoolean, CFData, CFDate, or a CFArray or
   CFDictionary (string keys only) of property lists, without cycles. */

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    /* Data becomes mutable too; strings stay immutable (there are no mutable strings). */
    kCFPropertyListMutableContainersAndLeaves = 2
};

typedef CFIndex CFPropertyListFormat;
enum {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200
};

/* Error codes in kCFErrorDomainCocoa. */
enum {
    kCFPropertyListReadCorruptError = 3840,
    kCFPropertyListReadUnknownVersionError = 3841,
    kCFPropertyListReadStreamError = 3842,
    kCFPropertyListWriteStreamError = 3851
};

/* Reads an XML or binary ("bplist00") property list. Refused, with NULL and (when error is not
   NULL) a +1 error with kCFPropertyListReadCorruptError: anything malformed, containers nested
   deeper than 512 levels, a binary file whose shared objects would expand far beyond its size,
   values with no CF type (null, sets, keyed-archiver UIDs, integers outside the signed 64-bit
   range, dates beyond 2^31 seconds from 2001, binary dates before 2001 with a fraction of a
   second), and text that is not UTF-8 or holds NUL in a key.
   XML is read strictly: one <plist> holding one value, every key followed by a value, numbers,
   dates and base64 in their documented forms, comments only between elements. format, when not
   NULL, receives the format that was read. */
CF_EXPORT CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data,
                                                         CFOptionFlags options,
                                                         CFPropertyListFormat* format,
                                                         CFErrorRef* error);
/* Writes XML or binary; an invalid property list, a string holding NUL, a date beyond 2^31
   seconds from 2001 (in binary also one before 2001 with a fraction of a second) or another
   format gives NULL and, when error is not NULL, a +1 error.
   Dictionary keys are written in sorted order. XML dates keep whole seconds, binary ones
   microseconds. */
CF_EXPORT CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator,
                                             CFPropertyListRef propertyList,
                                             CFPropertyListFormat format, CFOptionFlags options,
                                             CFErrorRef* error);
/* NULL when propertyList is not a valid property list. */
CF_EXPORT CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator,
                                                         CFPropertyListRef propertyList,
                                                         CFOptionFlags mutabilityOption);
CF_EXPORT Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

CF_EXTERN_C_END
