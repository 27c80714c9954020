#pragma once

#include "cf/Object.h"
#include "cf/String.h"

#include <CoreFoundation/CFURL.h>

#include <string>

// A file URL: a POSIX path, absolute or relative to the base recorded at creation.
struct __CFURL final : Quavelle::CF::Object {
public:
    static constexpr CFTypeID kTypeID = Quavelle::CF::kURLTypeID;

    // +1 URL for well-formed UTF-8 `path`; nullptr for an empty path. A relative path gets the
    // working directory as its base.
    static const __CFURL* create(std::string_view path, bool isDirectory);

    // Without a trailing slash, except for "/".
    const std::string& path() const noexcept { return path_; }
    // Absolute working directory for a relative path, empty otherwise.
    const std::string& base() const noexcept { return base_; }
    bool isDirectory() const noexcept { return isDirectory_; }
    bool isRelative() const noexcept { return !path_.starts_with('/'); }
    std::string absolutePath() const;
    const __CFString* string() const noexcept { return string_; }

    // +1 URLs sharing this URL's base.
    const __CFURL* deletingLastPathComponent() const;
    const __CFURL* appendingPathComponent(std::string_view component, bool isDirectory) const;
    std::string_view lastPathComponent() const noexcept;

    bool equals(const Object& other) const noexcept override;
    CFHashCode hash() const noexcept override;

private:
    __CFURL(std::string path, std::string base, bool isDirectory);
    ~__CFURL() override;

    std::string path_;
    std::string base_;
    bool isDirectory_ = false;
    const __CFString* string_ = nullptr;
};

namespace Quavelle::CF {
using Url = ::__CFURL;
} // namespace Quavelle::CF
