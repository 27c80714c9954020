/*
 * Opens a bundle from a folder, or wraps a binary already in memory, and serves its Info values,
 * resources and symbols through the C API. The C functions cast their arguments, then hand over to
 * Bundle's methods or the registry. CFBundleCreate resolves the folder first and parses Info.plist
 * inside the registry's locked lookup, so callers share one live bundle. The executable is loaded
 * on the first load or symbol request; from then on the registry holds a reference, and lookups by
 * identifier or address can find the bundle.
 */
#include "cf/Bundle.h"
#include "cf/BundleRegistry.h"
#include "cf/Data.h"
#include "cf/Error.h"
#include "cf/Immortal.h"
#include "cf/Utf8.h"

#include <CoreFoundation/CFBundlePrivate.h>
#include <CoreFoundation/CFPropertyList.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace Quavelle::CF;

namespace {

// constinit has these built at compile time, so the exported key constants can be used even by
// static initialisers that run before main.
constinit Immortal<String> gInfoDictionaryVersionKey("CFBundleInfoDictionaryVersion");
constinit Immortal<String> gExecutableKey("CFBundleExecutable");
constinit Immortal<String> gIdentifierKey("CFBundleIdentifier");
constinit Immortal<String> gVersionKey("CFBundleVersion");
constinit Immortal<String> gNameKey("CFBundleName");

// An Info.plist larger than this is not a bundle's.
constexpr std::uintmax_t kMaxInfoPlistSize = std::uintmax_t{16} << 20;

// +1 Info dictionary read from `file`, or nullptr.
const Dictionary* readInfo(const std::filesystem::path& file) {
    std::error_code failure;
    // Checking the size first keeps an oversized file out of memory: the limit is 16,777,216
    // bytes, and a file of exactly that size still passes. A missing file sets `failure`.
    const std::uintmax_t size = std::filesystem::file_size(file, failure);
    if (failure || size == 0 || size > kMaxInfoPlistSize) {
        return nullptr;
    }
    std::ifstream stream(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)),
                            std::istreambuf_iterator<char>());
    // A stream that failed to open has its fail bit set without end-of-file, so it stops here and
    // is not parsed as empty data.
    if (!stream.good() && !stream.eof()) {
        return nullptr;
    }
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                  static_cast<CFIndex>(bytes.size()));
    CFPropertyListRef plist =
        CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
    CFRelease(data);
    // The cast adds no reference: `info` is the parsed plist itself, so the +1 from parsing passes
    // to the caller.
    const Dictionary* info = cast<Dictionary>(plist);
    if (info == nullptr) {
        CFRelease(plist);
    }
    return info;
}

// The folder's absolute path with links resolved, or empty when it is not a readable folder.
std::string resolvedFolder(const Url& url) {
    // URLs that reach one folder through different links resolve to the same string, which lets
    // the registry key bundles by path. realpath allocates its result with malloc, hence the
    // std::free deleter.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(url.absolutePath().c_str(), nullptr),
                                                     &std::free);
    std::error_code failure;
    if (real == nullptr || !std::filesystem::is_directory(real.get(), failure) ||
        !Quavelle::CF::Utf8::isValid(real.get())) {
        return {};
    }
    return real.get();
}

std::string stringValue(const Dictionary& info, const String& key) {
    const Dictionary::Entry* entry = info.find(&key);
    const String* value = entry != nullptr ? cast<String>(entry->second) : nullptr;
    return value != nullptr ? std::string(value->utf8()) : std::string();
}

// status follows symbolic links, so a link whose target is gone counts as missing, and a link to a
// folder gives a directory URL.
const Url* urlIfExists(const std::string& path) {
    std::error_code failure;
    const auto status = std::filesystem::status(path, failure);
    if (failure || !std::filesystem::exists(status)) {
        return nullptr;
    }
    return Url::create(path, std::filesystem::is_directory(status));
}

} // namespace

// path_ is declared before url_ and so is filled first; the URL must be made from path_, because
// the `path` parameter has been moved from by then.
__CFBundle::__CFBundle(std::string path, const Dictionary& info)
    : Object(kTypeID), path_(std::move(path)), url_(Url::create(path_, true)), info_(&info) {
    info.retain();
}

// The handle is not closed here: a loaded bundle is handed to the registry, whose reference is not
// given back, so its code stays mapped.
__CFBundle::~__CFBundle() {
    url_->release();
    info_->release();
    if (resources_ != nullptr) {
        resources_->release();
    }
}

Bundle* Bundle::create(std::string path, const Dictionary& info) {
    return new __CFBundle(std::move(path), info);
}

Bundle* Bundle::createForLoadedBinary(std::string path, const Dictionary& info,
                                      const Dictionary& resources, void* handle,
                                      const link_map* map) {
    auto* bundle = new __CFBundle(std::move(path), info);
    // The constructor made a directory URL; this bundle's path is a file, so the URL is replaced.
    bundle->url_->release();
    bundle->url_ = Url::create(bundle->path_, false);
    resources.retain();
    bundle->resources_ = &resources;
    // With handle_ set, load returns true at once without looking for Contents/MacOS, and symbol
    // goes straight to dlsym.
    bundle->handle_ = handle;
    bundle->linkMap_ = map;
    bundle->loaded_.store(true, std::memory_order_release);
    return bundle;
}

const Data* Bundle::resourceData(const std::string& fileName) const noexcept {
    if (resources_ == nullptr) {
        return nullptr;
    }
    // Keys are compared with the whole file name, extension and case included. The first match
    // ends the search, and gives null if its value is not data.
    for (const Dictionary::Entry& entry : resources_->entries()) {
        const String* name = cast<String>(entry.first);
        if (name != nullptr && name->utf8() == fileName) {
            return cast<Data>(entry.second);
        }
    }
    return nullptr;
}

// The registry holds this pointer without a reference, so its entry must go before the memory
// does, while path_ can still be read to find it.
void Bundle::willDeallocate() const noexcept {
    BundleRegistry::shared().forget(this);
}

const String* Bundle::identifier() const noexcept {
    const Dictionary::Entry* entry = info_->find(&gIdentifierKey.object);
    return entry != nullptr ? cast<String>(entry->second) : nullptr;
}

std::string Bundle::executablePath() const {
    const std::string name = stringValue(*info_, gExecutableKey.object);
    // Refusing slashes and the two dot names keeps the result a direct child of Contents/MacOS:
    // "Synth" in /p/A.bundle gives /p/A.bundle/Contents/MacOS/Synth.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return {};
    }
    return path_ + "/Contents/MacOS/" + name;
}

bool Bundle::load(std::string& problem) {
    // Of two threads loading at once, the second waits, finds handle_ set and returns true. A
    // failed attempt leaves handle_ null, so a later call tries again.
    std::lock_guard lock(loadMutex_);
    if (handle_ != nullptr) {
        return true;
    }
    const std::string executable = executablePath();
    if (executable.empty()) {
        problem = "The bundle's Info.plist names no executable.";
        return false;
    }
    // RTLD_NOW makes an unresolved symbol fail here, with a message, and not at some later call.
    // RTLD_LOCAL keeps one bundle's symbols from satisfying another's, so two may export the same
    // name.
    void* handle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* message = dlerror();
        problem = message != nullptr ? message : "The executable could not be loaded.";
        return false;
    }
    link_map* map = nullptr;
    dlinfo(handle, RTLD_DI_LINKMAP, &map);
    handle_ = handle;
    linkMap_ = map;
    // linkMap_ must be written before this release store: linkMap reads it without the mutex once
    // its acquire load sees the flag.
    loaded_.store(true, std::memory_order_release);
    BundleRegistry::shared().addLoaded(this);
    return true;
}

void* Bundle::symbol(const char* name) {
    std::string problem;
    if (!load(problem)) {
        return nullptr;
    }
    // handle_ can be read without the mutex, since load has just taken it on this thread and a
    // handle does not change once set.
    return dlsym(handle_, name);
}

namespace {

Bundle* bundleFrom(CFBundleRef bundle) {
    return castMutable<Bundle>(bundle);
}

void* symbolPointer(CFBundleRef bundle, CFStringRef name) {
    Bundle* target = bundleFrom(bundle);
    const String* symbol = cast<String>(name);
    return target != nullptr && symbol != nullptr ? target->symbol(symbol->cString()) : nullptr;
}

} // namespace

extern "C" {

const CFStringRef kCFBundleInfoDictionaryVersionKey = &gInfoDictionaryVersionKey.object;
const CFStringRef kCFBundleExecutableKey = &gExecutableKey.object;
const CFStringRef kCFBundleIdentifierKey = &gIdentifierKey.object;
const CFStringRef kCFBundleVersionKey = &gVersionKey.object;
const CFStringRef kCFBundleNameKey = &gNameKey.object;

CFTypeID CFBundleGetTypeID(void) {
    return Bundle::kTypeID;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
    const Url* url = cast<Url>(bundleURL);
    if (url == nullptr) {
        return nullptr;
    }
    const std::string folder = resolvedFolder(*url);
    if (folder.empty()) {
        return nullptr;
    }
    // While a bundle for this folder lives, a further call returns the same object with one more
    // reference and does not read Info.plist again. A failed parse registers nothing, so the next
    // call starts afresh.
    return BundleRegistry::shared().findOrCreate(folder, [&]() -> Bundle* {
        const Dictionary* info = readInfo(folder + "/Contents/Info.plist");
        if (info == nullptr) {
            return nullptr;
        }
        Bundle* bundle = Bundle::create(folder, *info);
        // The bundle's constructor retained the dictionary, so the reference from readInfo is
        // given back.
        info->release();
        return bundle;
    });
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
    const String* identifier = cast<String>(bundleID);
    // A bundle that was created but not loaded is not found. If two share an identifier, the one
    // loaded first is returned, without a reference for the caller.
    return identifier != nullptr ? BundleRegistry::shared().loadedWithIdentifier(*identifier)
                                 : nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
    const Bundle* target = bundleFrom(bundle);
    return target != nullptr ? target->identifier() : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
    const Bundle* target = bundleFrom(bundle);
    return target != nullptr ? &target->info() : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    const Bundle* target = bundleFrom(bundle);
    const Dictionary::Entry* entry =
        target != nullptr && key != nullptr ? target->info().find(key) : nullptr;
    return entry != nullptr ? entry->second : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
    const Bundle* target = bundleFrom(bundle);
    if (target == nullptr) {
        return nullptr;
    }
    target->url().retain();
    return &target->url();
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
    const Bundle* target = bundleFrom(bundle);
    if (target == nullptr) {
        return nullptr;
    }
    // A bundle that is one binary is its own executable.
    const std::string executable =
        target->isOneBinary() ? target->path() : target->executablePath();
    std::error_code failure;
    if (executable.empty() || !std::filesystem::is_regular_file(executable, failure)) {
        return nullptr;
    }
    return Url::create(executable, false);
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
    const Bundle* target = bundleFrom(bundle);
    // The disk is not consulted, unlike in CFBundleCopyResourceURL, so the URL may name a folder
    // that does not exist.
    return target != nullptr ? Url::create(target->path() + "/Contents/Resources", true) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName) {
    const Bundle* target = bundleFrom(bundle);
    const String* name = cast<String>(resourceName);
    if (target == nullptr || name == nullptr || name->utf8().empty()) {
        return nullptr;
    }
    std::string path = target->path() + "/Contents/Resources/";
    if (const String* subDirectory = cast<String>(subDirName);
        subDirectory != nullptr && !subDirectory->utf8().empty()) {
        path += subDirectory->utf8();
        path += '/';
    }
    path += name->utf8();
    if (const String* type = cast<String>(resourceType); type != nullptr && !type->utf8().empty()) {
        // The type may come with or without its dot: name "Knob" with "png" or ".png" ends in
        // Knob.png either way.
        if (!type->utf8().starts_with('.')) {
            path += '.';
        }
        path += type->utf8();
    }
    // A string can hold a NUL, but the file system calls stop at it and would test a shorter path
    // than the one asked for.
    if (path.find('\0') != std::string::npos) {
        return nullptr;
    }
    return urlIfExists(path);
}

Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef* error) {
    Bundle* target = bundleFrom(bundle);
    if (target == nullptr) {
        return false;
    }
    std::string problem;
    // `error` is written only when load fails, not on success or for a null bundle, so callers
    // must go by the return value.
    if (target->load(problem)) {
        return true;
    }
    if (error != nullptr) {
        // Foundation's code for an executable that could not be loaded.
        constexpr CFIndex kExecutableLoadError = 3587;
        *error = Error::create(*cast<String>(kCFErrorDomainCocoa), kExecutableLoadError, problem);
    }
    return false;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
    return CFBundleLoadExecutableAndReturnError(bundle, nullptr);
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) {
    const Bundle* target = bundleFrom(bundle);
    return target != nullptr && target->isLoaded();
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
    return symbolPointer(bundle, functionName);
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
    return symbolPointer(bundle, symbolName);
}

CFBundleRef QCFBundleRegisterLoadedBinary(const void* address, CFDictionaryRef info,
                                          CFDictionaryRef resources) {
    // Registering the same binary again returns its first bundle; the dictionaries passed this
    // time are ignored.
    if (CFBundleRef existing = QCFBundleGetBundleContainingAddress(address)) {
        return existing;
    }
    const Dictionary* infoDictionary = cast<Dictionary>(info);
    const Dictionary* resourceDictionary = cast<Dictionary>(resources);
    Dl_info where;
    link_map* map = nullptr;
    if (address == nullptr || infoDictionary == nullptr || resourceDictionary == nullptr ||
        dladdr1(address, &where, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        map == nullptr || where.dli_fname == nullptr || *where.dli_fname == '\0') {
        return nullptr;
    }
    // A second reference to the binary, never given back: it stays loaded with the bundle.
    void* handle = dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return nullptr;
    }
    std::unique_ptr<char, decltype(&std::free)> real(realpath(where.dli_fname, nullptr),
                                                     &std::free);
    const std::string path = real != nullptr ? real.get() : where.dli_fname;
    Bundle* bundle = BundleRegistry::shared().findOrCreate(path, [&] {
        return Bundle::createForLoadedBinary(path, *infoDictionary, *resourceDictionary, handle,
                                             map);
    });
    if (bundle == nullptr) {
        return nullptr;
    }
    // addLoaded must come before the release: the count of a new bundle goes from 1 to 2 and back
    // to 1. The other way round it would reach 0 and the bundle would die. The caller gets a
    // borrowed pointer.
    BundleRegistry::shared().addLoaded(bundle);
    bundle->release();
    return bundle;
}

CFDataRef QCFBundleCopyResourceData(CFBundleRef bundle, CFStringRef resourceName,
                                    CFStringRef resourceType) {
    const Bundle* target = bundleFrom(bundle);
    const String* name = cast<String>(resourceName);
    if (target == nullptr || name == nullptr || name->utf8().empty()) {
        return nullptr;
    }
    std::string fileName(name->utf8());
    if (const String* type = cast<String>(resourceType); type != nullptr && !type->utf8().empty()) {
        if (!type->utf8().starts_with('.')) {
            fileName += '.';
        }
        fileName += type->utf8();
    }
    // The lookup is by file name alone, with no subdirectory, and a bundle opened from a folder
    // gives null because it has no resources in memory.
    const Data* data = target->resourceData(fileName);
    if (data != nullptr) {
        data->retain();
    }
    return data;
}

CFBundleRef QCFBundleGetBundleContainingAddress(const void* address) {
    Dl_info info;
    link_map* map = nullptr;
    // dladdr1 returns 0 on failure. A null map must not reach the lookup, which compares pointers
    // and would match a bundle whose own map is null.
    if (address == nullptr ||
        dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        map == nullptr) {
        return nullptr;
    }
    return BundleRegistry::shared().loadedWithLinkMap(map);
}

} // extern "C"
