#pragma once

#include "cf/Data.h"
#include "cf/Dictionary.h"
#include "cf/Object.h"
#include "cf/String.h"
#include "cf/Url.h"

#include <CoreFoundation/CFBundle.h>

#include <atomic>
#include <mutex>
#include <string>

struct link_map;

// A bundle folder with its Info dictionary and, once loaded, its executable's handle.
struct __CFBundle final : Quavelle::CF::Object {
    static constexpr CFTypeID kTypeID = Quavelle::CF::kBundleTypeID;

    // +1 bundle for an existing folder; `path` is absolute with links resolved.
    static __CFBundle* create(std::string path, const __CFDictionary& info);
    // +1 bundle that is one loaded binary (at `path`, its handle and link map given), with its
    // resources in memory: file names to data.
    static __CFBundle* createForLoadedBinary(std::string path, const __CFDictionary& info,
                                             const __CFDictionary& resources, void* handle,
                                             const link_map* map);

    const std::string& path() const noexcept { return path_; }
    const __CFURL& url() const noexcept { return *url_; }
    const __CFDictionary& info() const noexcept { return *info_; }
    const __CFString* identifier() const noexcept;
    // Contents/MacOS/<CFBundleExecutable>, or empty when Info.plist names no plain file name.
    std::string executablePath() const;
    // Made by createForLoadedBinary: its path is the binary's, loaded from the start.
    bool isOneBinary() const noexcept { return resources_ != nullptr; }
    // The data of a resource held in memory (not retained), or null.
    const __CFData* resourceData(const std::string& fileName) const noexcept;

    // Loads the executable once; on failure `problem` receives the loader's message.
    bool load(std::string& problem);
    bool isLoaded() const noexcept { return loaded_.load(std::memory_order_acquire); }
    // The loaded executable's link map (null until loaded).
    const link_map* linkMap() const noexcept { return isLoaded() ? linkMap_ : nullptr; }
    // Loads the executable if needed.
    void* symbol(const char* name);

private:
    __CFBundle(std::string path, const __CFDictionary& info);
    ~__CFBundle() override;

    void willDeallocate() const noexcept override;

    std::string path_;
    const __CFURL* url_ = nullptr;
    const __CFDictionary* info_ = nullptr;
    // Only for a bundle that is one binary.
    const __CFDictionary* resources_ = nullptr;
    std::mutex loadMutex_;
    void* handle_ = nullptr;
    const link_map* linkMap_ = nullptr;
    std::atomic<bool> loaded_{false};
};

namespace Quavelle::CF {
using Bundle = ::__CFBundle;
} // namespace Quavelle::CF
