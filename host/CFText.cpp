/*
 * Copies a Core Foundation string into a std::string through a temporary buffer sized for the
 * longest possible UTF-8 encoding.
 */
#include "host/CFText.h"

#include <vector>

namespace Quavelle::Host {

std::string textOf(CFStringRef string) {
    if (!string)
        return {};
    // One more byte for the terminating NUL.
    const CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
        return {};
    return std::string(buffer.data());
}

} // namespace Quavelle::Host
