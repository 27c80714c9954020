#pragma once

/* Quavelle's own addition to the bundle API; not part of Apple's Core Foundation. */

#include <CoreFoundation/CFBundle.h>

CF_EXTERN_C_BEGIN

/* The bundle whose loaded executable contains the code or data at `address`, or NULL.
   Not retained (Get rule): a bundle with a loaded executable lives until the process ends. */
CF_EXPORT CFBundleRef QCFBundleGetBundleContainingAddress(const void* address);

CF_EXTERN_C_END
