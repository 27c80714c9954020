/* Compiled as C11: the public headers, CFSTR and the inline helpers must work from C. */
#include <CoreFoundation/CFBundlePrivate.h>
#include <CoreFoundation/CoreFoundation.h>

int cfCApiCheck(void);
int cfCApiFormatCheck(void);

/* The UTF-16 length of a constant string, after a retain and release through the C API. */
int cfCApiCheck(void) {
    CFStringRef text = CFSTR("C11 \xC3\xA9");
    CFRetain(text);
    CFRelease(text);
    CFRange whole = CFRangeMake(0, CFStringGetLength(text));
    return (int)whole.length;
}

/* The UTF-16 length of a formatted string whose number went through the byte-order helpers. */
int cfCApiFormatCheck(void) {
    CFStringRef text = CFStringCreateWithFormat(
        NULL, NULL, CFSTR("%u-%u"), CFSwapInt32BigToHost(CFSwapInt32HostToBig(12)), 345u);
    if (text == NULL) {
        return -1;
    }
    int length = (int)CFStringGetLength(text);
    CFRelease(text);
    return length;
}
