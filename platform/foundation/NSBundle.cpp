#include <CoreFoundation/CFBundlePrivate.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/NSBundle.h>

#include <vector>

namespace {

// Owns one Create/Copy result.
class CFHolder {
public:
    explicit CFHolder(CFTypeRef object) : object_(object) {}
    ~CFHolder() {
        if (object_)
            CFRelease(object_);
    }
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    CFTypeRef get() const { return object_; }

private:
    CFTypeRef object_;
};

std::optional<std::string> toString(CFStringRef string) {
    if (!string || CFGetTypeID(string) != CFStringGetTypeID())
        return std::nullopt;
    if (const char* direct = CFStringGetCStringPtr(string, kCFStringEncodingUTF8))
        return direct;
    CFIndex capacity =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(capacity));
    if (!CFStringGetCString(string, buffer.data(), capacity, kCFStringEncodingUTF8))
        return std::nullopt;
    return std::string(buffer.data());
}

CFStringRef createString(const std::string& text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

std::optional<std::string> pathOfURL(CFURLRef url) {
    if (!url)
        return std::nullopt;
    CFHolder path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    return toString(static_cast<CFStringRef>(path.get()));
}

} // namespace

NSBundle::~NSBundle() {
    if (bundle_)
        CFRelease(bundle_);
}

std::shared_ptr<NSBundle> NSBundle::initWithCFBundle(CFBundleRef bundle) {
    if (!NSObject::init() || !bundle)
        return nullptr;
    bundle_ = static_cast<CFBundleRef>(const_cast<void*>(CFRetain(bundle)));
    return self<NSBundle>();
}

std::shared_ptr<NSBundle> NSBundle::bundleForClass(const std::type_info& cls) {
    return bundleContainingAddress(&cls);
}

std::shared_ptr<NSBundle> NSBundle::bundleContainingAddress(const void* address) {
    CFBundleRef bundle = QCFBundleGetBundleContainingAddress(address);
    if (!bundle)
        return nullptr;
    return alloc<NSBundle>()->initWithCFBundle(bundle);
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
    CFHolder url(CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()),
        static_cast<CFIndex>(path.size()), true));
    if (!url.get())
        return nullptr;
    CFHolder bundle(CFBundleCreate(kCFAllocatorDefault, static_cast<CFURLRef>(url.get())));
    if (!bundle.get())
        return nullptr;
    return alloc<NSBundle>()->initWithCFBundle(
        static_cast<CFBundleRef>(const_cast<void*>(bundle.get())));
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name,
                                                     const std::string& type) const {
    CFHolder cfName(createString(name));
    CFHolder cfType(type.empty() ? nullptr : createString(type));
    CFHolder url(CFBundleCopyResourceURL(bundle_, static_cast<CFStringRef>(cfName.get()),
                                         static_cast<CFStringRef>(cfType.get()), nullptr));
    return pathOfURL(static_cast<CFURLRef>(url.get()));
}

std::string NSBundle::bundlePath() const {
    CFHolder url(CFBundleCopyBundleURL(bundle_));
    return pathOfURL(static_cast<CFURLRef>(url.get())).value_or(std::string());
}

std::optional<std::string> NSBundle::bundleIdentifier() const {
    return toString(CFBundleGetIdentifier(bundle_));
}

std::optional<std::string> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    CFHolder cfKey(createString(key));
    CFTypeRef value =
        CFBundleGetValueForInfoDictionaryKey(bundle_, static_cast<CFStringRef>(cfKey.get()));
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return std::nullopt;
    return toString(static_cast<CFStringRef>(value));
}

CFBundleRef NSBundle::CFBundle() const {
    return bundle_;
}
