#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFError.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

CF_EXTERN_C_BEGIN

/* A bundle is a folder holding Contents/Info.plist, Contents/MacOS/<CFBundleExecutable> (a
   shared object) and Contents/Resources/. Bundles are shared per folder: creating one for a
   folder that already has a live bundle returns that bundle, retained. A bundle whose
   executable has been loaded stays alive, and loaded, until the process ends. */
typedef struct __CFBundle* CFBundleRef;

CF_EXPORT const CFStringRef kCFBundleInfoDictionaryVersionKey;
CF_EXPORT const CFStringRef kCFBundleExecutableKey;
CF_EXPORT const CFStringRef kCFBundleIdentifierKey;
CF_EXPORT const CFStringRef kCFBundleVersionKey;
CF_EXPORT const CFStringRef kCFBundleNameKey;

CF_EXPORT CFTypeID CFBundleGetTypeID(void);

/* NULL when the folder has no readable Info.plist holding a dictionary. */
CF_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
/* Only bundles created in this process whose executable is loaded are found. */
CF_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);

CF_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CF_EXPORT CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CF_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);

/* The absolute folder path with symbolic links resolved. */
CF_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
/* NULL when Info.plist names no executable or the file does not exist. */
CF_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CF_EXPORT CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
/* Contents/Resources/[subDirName/]resourceName[.resourceType]; NULL when there is no such
   file. resourceType and subDirName may be NULL or empty. */
CF_EXPORT CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                           CFStringRef resourceType, CFStringRef subDirName);

/* dlopen with RTLD_NOW | RTLD_LOCAL; loading twice is harmless. */
CF_EXPORT Boolean CFBundleLoadExecutable(CFBundleRef bundle);
/* As CFBundleLoadExecutable; on failure *error, when error is not NULL, is a +1 error whose
   description carries the loader's message. */
CF_EXPORT Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef* error);
CF_EXPORT Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
/* Loads the executable first if needed; NULL when it cannot be loaded or lacks the symbol. */
CF_EXPORT void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
CF_EXPORT void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);

CF_EXTERN_C_END
