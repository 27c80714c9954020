#pragma once

#include <CoreFoundation/CFBase.h>

CF_EXTERN_C_BEGIN

/* Only file URLs exist here. A URL made from a relative path keeps that path and records the
   working directory at creation as its base, which resolveAgainstBase and CFURLCopyAbsoluteURL
   apply. */
typedef const struct __CFURL* CFURLRef;

typedef CFIndex CFURLPathStyle;
enum { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1, kCFURLWindowsPathStyle = 2 };

CF_EXPORT CFTypeID CFURLGetTypeID(void);

/* An empty path gives NULL. isDirectory decides whether the URL ends in a slash. */
CF_EXPORT CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator,
                                                           const UInt8* buffer, CFIndex bufLen,
                                                           Boolean isDirectory);
/* Only kCFURLPOSIXPathStyle is supported; other styles give NULL. */
CF_EXPORT CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                                 CFURLPathStyle pathStyle, Boolean isDirectory);

/* Writes the NUL-terminated path; false when it does not fit in maxBufLen bytes. */
CF_EXPORT Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase,
                                                   UInt8* buffer, CFIndex maxBufLen);
/* The path without a trailing slash (except for "/"), relative if the URL is. */
CF_EXPORT CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
/* "file://" followed by the percent-escaped absolute path, or the escaped relative path. */
CF_EXPORT CFStringRef CFURLGetString(CFURLRef anURL);
CF_EXPORT CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);
CF_EXPORT Boolean CFURLHasDirectoryPath(CFURLRef anURL);

/* "/a/b/c" gives "/a/b/"; "/" stays "/". */
CF_EXPORT CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
/* pathComponent may itself contain slashes ("Contents/Info.plist"). */
CF_EXPORT CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url,
                                                         CFStringRef pathComponent,
                                                         Boolean isDirectory);
/* "/a/b/" gives "b"; "/" gives "/". */
CF_EXPORT CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
/* The text after the last dot of the last component, or NULL when there is none. */
CF_EXPORT CFStringRef CFURLCopyPathExtension(CFURLRef url);

CF_EXTERN_C_END
