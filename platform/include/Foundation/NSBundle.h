#pragma once

// A bundle on disk (Contents/Info.plist, Contents/MacOS, Contents/Resources), seen through its
// Core Foundation bundle. There is no main bundle: code finds its own bundle through an
// address inside it.

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFRef.h>
#include <Foundation/NSObject.h>

#include <optional>
#include <string>
#include <typeinfo>

class NSImage;

class NSBundle : public NSObject {
public:
    ~NSBundle() override;

    // The loaded bundle whose executable defines the class (found through its type_info, which
    // lives in the binary that defines the class), or nullptr when no loaded bundle does, e.g.
    // for a class linked into the host program itself.
    static std::shared_ptr<NSBundle> bundleForClass(const std::type_info& cls);
    // The bundle whose loaded executable contains that code or data address, or nullptr.
    static std::shared_ptr<NSBundle> bundleContainingAddress(const void* address);
    // The bundle at a path, or nullptr when there is no readable bundle there.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);

    // The full path of Contents/Resources/<name>.<type>, or nothing when no such file exists.
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& type) const;
    // AppKit's addition: the PNG image of that name among the resources, from its file or, for a
    // bundle that is one binary, from the bytes it carries; nullptr when neither loads.
    std::shared_ptr<NSImage> imageForResource(const std::string& name) const;
    std::string bundlePath() const;
    std::optional<std::string> bundleIdentifier() const;
    // The Info.plist value for the key when it is a string; nothing otherwise.
    std::optional<std::string> objectForInfoDictionaryKey(const std::string& key) const;

    // Not retained by the caller; valid while this object exists.
    CFBundleRef CFBundle() const;

    std::shared_ptr<NSBundle> initWithCFBundle(CFBundleRef bundle);

private:
    CFRef<CFBundleRef> bundle_;
};
