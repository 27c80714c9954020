#pragma once

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

// Tests hold everything they create in CFRef, so that the sanitizer build's leak check sees the
// Create/Copy rule kept.

inline CFRef<CFStringRef> makeString(const char* text) {
    return CFRef(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8), kCFAdopt);
}

inline CFRef<CFNumberRef> makeNumber(SInt64 value) {
    return CFRef(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value), kCFAdopt);
}
