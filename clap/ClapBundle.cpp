/*
 * Gathers the key and value pairs and the files embedded in the binary into two Core Foundation
 * dictionaries and registers them as the bundle of this code. The dictionaries retain what is put
 * into them, so the temporary strings and data may be released at once.
 */
#include "clap/ClapBundle.h"

#include "clap/ClapBundleInfo.h"
#include "clap/EmbeddedResource.h"

#include <CoreFoundation/CFBundlePrivate.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

namespace Quavelle::Clap {

namespace {

CFRef<CFStringRef> stringOf(const char* text) {
    // The Create call returns a reference we own; kCFAdopt takes it over without a second retain,
    // which would leak it.
    return CFRef<CFStringRef>(
        CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8), kCFAdopt);
}

CFRef<CFMutableDictionaryRef> newDictionary() {
    return CFRef<CFMutableDictionaryRef>(
        CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks),
        kCFAdopt);
}

void registerBundle() {
    auto info = newDictionary();
    for (const auto& [key, value] : kBundleInfo)
        CFDictionarySetValue(info.get(), stringOf(key).get(), stringOf(value).get());
    auto resources = newDictionary();
    for (const EmbeddedResource& resource : embeddedResources()) {
        const CFRef<CFDataRef> data(
            CFDataCreate(kCFAllocatorDefault, resource.bytes, CFIndex(resource.size)), kCFAdopt);
        CFDictionarySetValue(resources.get(), stringOf(resource.fileName).get(), data.get());
    }
    // The function's own address serves as an address inside this binary.
    QCFBundleRegisterLoadedBinary(reinterpret_cast<const void*>(&registerBundle), info.get(),
                                  resources.get());
}

} // namespace

void ClapBundle::registerOnce() {
    // A local static is initialised once, even with several threads calling. If registering
    // throws, it counts as not done and the next call tries again.
    static const bool registered = (registerBundle(), true);
    (void)registered;
}

} // namespace Quavelle::Clap
