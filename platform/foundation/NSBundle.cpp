/*
 * Wraps a CFBundleRef in an NSBundle and turns its CF answers into C++ strings, paths and images.
 * The static finders obtain a CF bundle from an address or a path and pass it to initWithCFBundle,
 * which must succeed before the queries run, since they hand bundle_ to CF unchecked. References
 * from Create and Copy calls are adopted by a CFRef and so released at scope exit, while those
 * from Get calls are borrowed. Absent results come back as nullptr, nullopt or, for bundlePath, an
 * empty string.
 */
#include <AppKit/NSImage.h>
#include <CoreFoundation/CFBundlePrivate.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/NSBundle.h>

#include <vector>

namespace {

std::optional<std::string> toString(CFStringRef string) {
    if (!string || CFGetTypeID(string) != CFStringGetTypeID())
        return std::nullopt;
    // CFStringGetCStringPtr may return null even for a convertible string, hence the buffer path
    // below. Returning the pointer copies the text, so the result outlives the CFString.
    if (const char* direct = CFStringGetCStringPtr(string, kCFStringEncodingUTF8))
        return direct;
    // The maximum size leaves out the terminating NUL, so one byte is added: 10 UTF-16 units at up
    // to 3 bytes each need 31.
    CFIndex capacity =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(capacity));
    if (!CFStringGetCString(string, buffer.data(), capacity, kCFStringEncodingUTF8))
        return std::nullopt;
    // Building from the pointer stops at the NUL and drops the unused tail of the buffer.
    return std::string(buffer.data());
}

CFStringRef createString(const std::string& text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

std::optional<std::string> pathOfURL(CFURLRef url) {
    if (!url)
        return std::nullopt;
    const CFRef<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle), kCFAdopt);
    return toString(path.get());
}

} // namespace

NSBundle::~NSBundle() = default;

std::shared_ptr<NSBundle> NSBundle::initWithCFBundle(CFBundleRef bundle) {
    if (!NSObject::init() || !bundle)
        return nullptr;
    // Retains because the caller keeps its own reference; bundleWithPath releases its one on
    // return.
    bundle_ = CFRef<CFBundleRef>(bundle, kCFRetain);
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
    const CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
                                  kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()),
                                  static_cast<CFIndex>(path.size()), true),
                              kCFAdopt);
    if (!url)
        return nullptr;
    const CFRef<CFBundleRef> bundle(CFBundleCreate(kCFAllocatorDefault, url.get()), kCFAdopt);
    if (!bundle)
        return nullptr;
    return alloc<NSBundle>()->initWithCFBundle(bundle.get());
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name,
                                                     const std::string& type) const {
    const CFRef<CFStringRef> cfName(createString(name), kCFAdopt);
    // An empty type is passed as null, so the name alone must identify the resource.
    const CFRef<CFStringRef> cfType(type.empty() ? nullptr : createString(type), kCFAdopt);
    const CFRef<CFURLRef> url(
        CFBundleCopyResourceURL(bundle_.get(), cfName.get(), cfType.get(), nullptr), kCFAdopt);
    return pathOfURL(url.get());
}

std::shared_ptr<NSImage> NSBundle::imageForResource(const std::string& name) const {
    // A PNG file that is found but fails to load also falls through to the data lookup below.
    if (const auto path = pathForResource(name, "png"))
        if (auto image = alloc<NSImage>()->initWithContentsOfFile(*path))
            return image;
    const CFRef<CFStringRef> cfName(createString(name), kCFAdopt);
    const CFRef<CFStringRef> cfType(createString("png"), kCFAdopt);
    const CFRef<CFDataRef> data(
        QCFBundleCopyResourceData(bundle_.get(), cfName.get(), cfType.get()), kCFAdopt);
    return data ? alloc<NSImage>()->initWithData(data.get()) : nullptr;
}

std::string NSBundle::bundlePath() const {
    const CFRef<CFURLRef> url(CFBundleCopyBundleURL(bundle_.get()), kCFAdopt);
    return pathOfURL(url.get()).value_or(std::string());
}

std::optional<std::string> NSBundle::bundleIdentifier() const {
    return toString(CFBundleGetIdentifier(bundle_.get()));
}

std::optional<std::string> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    const CFRef<CFStringRef> cfKey(createString(key), kCFAdopt);
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle_.get(), cfKey.get());
    // Info dictionary values may be numbers, booleans or containers; these give nullopt and never
    // reach the cast.
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return std::nullopt;
    return toString(static_cast<CFStringRef>(value));
}

// The returned reference is borrowed: a caller that outlives this NSBundle must retain it.
CFBundleRef NSBundle::CFBundle() const {
    return bundle_.get();
}
