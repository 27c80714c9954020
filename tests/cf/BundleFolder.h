#pragma once

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <filesystem>
#include <string>

// Builds bundle folders for the bundle tests in a fresh temporary folder, removed afterwards.
// Each bundle gets an identifier of its own, so tests in one process never see each other's
// loaded bundles.
class BundleFolder {
public:
    BundleFolder();
    ~BundleFolder();
    BundleFolder(const BundleFolder&) = delete;
    BundleFolder& operator=(const BundleFolder&) = delete;

    // <root>/<name>.component with Info.plist, the test executable and two resources.
    std::filesystem::path make(const std::string& name);
    // The same, with this exact Info.plist text.
    std::filesystem::path make(const std::string& name, const std::string& infoPlist);

    const std::string& lastIdentifier() const { return identifier_; }
    const std::filesystem::path& root() const { return root_; }

    static CFRef<CFURLRef> url(const std::filesystem::path& path);

private:
    std::filesystem::path root_;
    std::string identifier_;
};
