/* Compiled as C11: the public headers, CFSTR and the inline helpers must work from C. */
#include <CoreFoundation/CFBundlePrivate.h>
#include <CoreFoundation/CoreFoundation.h>

int cfCApiCheck(void);

/* The UTF-16 length of a constant string, after a retain and release through the C API. */
int cfCApiCheck(void) {
    CFStringRef text = CFSTR("C11 \xC3\xA9");
    CFRetain(text);
    CFRelease(text);
    CFRange whole = CFRangeMake(0, CFStringGetLength(text));
    return (int)whole.length;
}
