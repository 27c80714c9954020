#pragma once

#include <CoreFoundation/CoreFoundation.h>

namespace Quavelle::CF {

// The element callbacks of the kCFType collection callback sets: retain, release and compare
// as CF objects.
struct TypeCallbacks {
    static const void* retain(CFAllocatorRef, const void* value) { return CFRetain(value); }
    static void release(CFAllocatorRef, const void* value) { CFRelease(value); }
    static Boolean equal(const void* a, const void* b) { return CFEqual(a, b); }
    static CFHashCode hash(const void* value) { return CFHash(value); }
};

} // namespace Quavelle::CF
