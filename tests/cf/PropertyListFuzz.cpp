// libFuzzer target: any bytes through the property list reader, and whatever it accepts
// through both writers and back. The binary form must come back equal.
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

// CFEqual, except that dates may differ by the microsecond that libplist's conversion between
// its seconds-and-microseconds form and the file's double can drop.
bool alike(CFTypeRef a, CFTypeRef b) {
    if (CFGetTypeID(a) != CFGetTypeID(b)) {
        return false;
    }
    if (CFGetTypeID(a) == CFDateGetTypeID()) {
        return std::fabs(CFDateGetAbsoluteTime(static_cast<CFDateRef>(a)) -
                         CFDateGetAbsoluteTime(static_cast<CFDateRef>(b))) <= 2e-6;
    }
    if (CFGetTypeID(a) == CFArrayGetTypeID()) {
        const auto x = static_cast<CFArrayRef>(a);
        const auto y = static_cast<CFArrayRef>(b);
        if (CFArrayGetCount(x) != CFArrayGetCount(y)) {
            return false;
        }
        for (CFIndex i = 0; i < CFArrayGetCount(x); ++i) {
            if (!alike(CFArrayGetValueAtIndex(x, i), CFArrayGetValueAtIndex(y, i))) {
                return false;
            }
        }
        return true;
    }
    if (CFGetTypeID(a) == CFDictionaryGetTypeID()) {
        const auto x = static_cast<CFDictionaryRef>(a);
        const auto y = static_cast<CFDictionaryRef>(b);
        const CFIndex count = CFDictionaryGetCount(x);
        if (count != CFDictionaryGetCount(y)) {
            return false;
        }
        std::vector<const void*> keys(static_cast<std::size_t>(count));
        std::vector<const void*> values(static_cast<std::size_t>(count));
        CFDictionaryGetKeysAndValues(x, keys.data(), values.data());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const void* other = nullptr;
            if (!CFDictionaryGetValueIfPresent(y, keys[i], &other) || !alike(values[i], other)) {
                return false;
            }
        }
        return true;
    }
    return CFEqual(a, b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const CFRef data(CFDataCreate(nullptr, bytes, static_cast<CFIndex>(size)), kCFAdopt);
    CFRef<CFErrorRef> error;
    const CFRef plist(CFPropertyListCreateWithData(nullptr, data.get(),
                                                   kCFPropertyListMutableContainersAndLeaves,
                                                   nullptr, error.receive()),
                      kCFAdopt);
    if (!plist) {
        if (!error) {
            std::abort(); // a failure must say why
        }
        return 0;
    }
    for (const CFPropertyListFormat format :
         {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        const CFRef written(CFPropertyListCreateData(nullptr, plist.get(), format, 0, nullptr),
                            kCFAdopt);
        if (!written) {
            continue; // e.g. a string holding NUL, which libplist cannot store
        }
        const CFRef back(CFPropertyListCreateWithData(nullptr, written.get(),
                                                      kCFPropertyListImmutable, nullptr, nullptr),
                         kCFAdopt);
        if (!back) {
            std::abort(); // what was written must read back
        }
        // XML dates keep whole seconds only.
        if (format == kCFPropertyListBinaryFormat_v1_0 && !alike(back.get(), plist.get())) {
            std::abort();
        }
    }
    return 0;
}
