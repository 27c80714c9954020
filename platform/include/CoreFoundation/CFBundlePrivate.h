#pragma once

/* Quavelle's own addition to the bundle API; not part of Apple's Core Foundation. */

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFData.h>

CF_EXTERN_C_BEGIN

/* The bundle whose loaded executable contains the code or data at `address`, or NULL.
   Not retained (Get rule): a bundle with a loaded executable lives until the process ends. */
CF_EXPORT CFBundleRef QCFBundleGetBundleContainingAddress(const void* address);

/* A plug-in that is one file carries its bundle inside it: this makes the loaded binary that holds
   the code or data at `address` a bundle of its own, found as the bundle containing any address
   of it, whose Info dictionary is `info` and whose resources are the entries of `resources`
   (file names, "name.type", to CFData), held in memory since no folder holds them. The binary
   stays loaded for the life of the process, as a loaded bundle's executable does. The bundle
   that already contains the address when there is one, otherwise NULL when the address is in
   no loaded binary. Not retained (Get rule). */
CF_EXPORT CFBundleRef QCFBundleRegisterLoadedBinary(const void* address, CFDictionaryRef info,
                                                    CFDictionaryRef resources);

/* +1 data of a resource that the bundle holds in memory (see above), or NULL. */
CF_EXPORT CFDataRef QCFBundleCopyResourceData(CFBundleRef bundle, CFStringRef resourceName,
                                              CFStringRef resourceType);

CF_EXTERN_C_END
