// Registration of the components a bundle's Info.plist lists under "AudioComponents".

#include <AudioToolbox/AUComponent.h>
#include <AudioToolbox/AudioComponentBundle.h>
#include <CoreFoundation/CFRef.h>

#include <limits.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The two string pointers are borrowed from the bundle's info dictionary, so an entry must not
// outlive the bundle; the registry retains the name for itself.
struct BundleEntry {
    AudioComponentDescription description{};
    CFStringRef name = nullptr;
    UInt32 version = 0;
    CFStringRef factoryName = nullptr;
};

// A 4-character code from "aufx"-style text or from a number; false when it is neither.
bool readCode(CFDictionaryRef entry, CFStringRef key, OSType& out) {
    const CFTypeRef value = CFDictionaryGetValue(entry, key);
    if (value == nullptr) {
        return false;
    }
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        SInt64 number = 0;
        // Negative numbers pass because a code with its top bit set can also be written as a
        // signed 32-bit value: -1 becomes 0xFFFFFFFF in the cast.
        if (!CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number) ||
            number < INT32_MIN || number > static_cast<SInt64>(UINT32_MAX)) {
            return false;
        }
        out = static_cast<OSType>(number);
        return true;
    }
    if (CFGetTypeID(value) == CFStringGetTypeID()) {
        // Room for four bytes and the terminator with some to spare: text of five to seven bytes
        // converts and fails the length test, longer text fails to convert.
        char text[8] = {};
        if (!CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof text,
                                kCFStringEncodingUTF8) ||
            std::char_traits<char>::length(text) != 4) {
            return false;
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            // Two accented letters of two UTF-8 bytes each also have length 4, so the length test
            // alone would let them in.
            if (byte > 0x7F) {
                return false;
            }
            // The first character ends up in the high byte: "aufx" gives 0x61756678.
            out = (out << 8) | byte;
        }
        return true;
    }
    return false;
}

// A missing key and a value of the wrong type both come back as null, so the caller cannot tell
// them apart. The result is not retained.
CFTypeRef valueOfType(CFDictionaryRef entry, CFStringRef key, CFTypeID type) {
    const CFTypeRef value = CFDictionaryGetValue(entry, key);
    return value != nullptr && CFGetTypeID(value) == type ? value : nullptr;
}

// When this returns false, out may be partly filled; registerBundle then gives up the whole list.
bool readEntry(CFTypeRef item, BundleEntry& out) {
    if (item == nullptr || CFGetTypeID(item) != CFDictionaryGetTypeID()) {
        return false;
    }
    const auto entry = static_cast<CFDictionaryRef>(item);
    AudioComponentDescription& desc = out.description;
    if (!readCode(entry, CFSTR("type"), desc.componentType) ||
        !readCode(entry, CFSTR("subtype"), desc.componentSubType) ||
        !readCode(entry, CFSTR("manufacturer"), desc.componentManufacturer)) {
        return false;
    }
    out.name = static_cast<CFStringRef>(valueOfType(entry, CFSTR("name"), CFStringGetTypeID()));
    out.factoryName =
        static_cast<CFStringRef>(valueOfType(entry, CFSTR("factoryFunction"), CFStringGetTypeID()));
    if (out.name == nullptr || out.factoryName == nullptr) {
        return false;
    }
    // The key is optional and its absence leaves version 0, but a value that is present and not a
    // number from 0 to 4294967295 rejects the entry.
    const CFTypeRef version = CFDictionaryGetValue(entry, CFSTR("version"));
    if (version != nullptr) {
        SInt64 number = 0;
        if (CFGetTypeID(version) != CFNumberGetTypeID() ||
            !CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberSInt64Type, &number) ||
            number < 0 || number > static_cast<SInt64>(UINT32_MAX)) {
            return false;
        }
        out.version = static_cast<UInt32>(number);
    }
    // An absent key and a false value both leave the flag clear; a number or string in its place
    // rejects the entry.
    const CFTypeRef sandboxSafe = CFDictionaryGetValue(entry, CFSTR("sandboxSafe"));
    if (sandboxSafe != nullptr) {
        if (CFGetTypeID(sandboxSafe) != CFBooleanGetTypeID()) {
            return false;
        }
        if (CFBooleanGetValue(static_cast<CFBooleanRef>(sandboxSafe))) {
            desc.componentFlags |= kAudioComponentFlag_SandboxSafe;
        }
    }
    return true;
}

// Whether the folder has an Info.plist file at all: a bundle that does but cannot be opened
// has a malformed one, which is not the same as no bundle.
bool hasInfoFile(CFURLRef bundleURL) {
    char folder[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(bundleURL, true, reinterpret_cast<UInt8*>(folder),
                                          sizeof folder)) {
        return false;
    }
    // With the error_code overload a missing or unreadable path gives false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(folder) / "Contents" / "Info.plist", error);
}

// Works in two passes. The first reads every entry and finds its factory, so a malformed third
// entry leaves nothing registered. The second registers them; if that fails partway, the earlier
// entries stay and registered says how many.
OSStatus registerBundle(CFBundleRef bundle, UInt32& registered) {
    const CFTypeRef list = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("AudioComponents"));
    if (list == nullptr || CFGetTypeID(list) != CFArrayGetTypeID()) {
        return kAudioUnitErr_InvalidFile;
    }
    const auto array = static_cast<CFArrayRef>(list);
    // An empty list is valid: both loops do nothing and the result is noErr with a count of 0.
    std::vector<BundleEntry> entries(static_cast<std::size_t>(CFArrayGetCount(array)));
    std::vector<AudioComponentFactoryFunction> factories;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        BundleEntry& entry = entries[static_cast<std::size_t>(i)];
        if (!readEntry(CFArrayGetValueAtIndex(array, i), entry)) {
            return kAudioUnitErr_InvalidFile;
        }
        // Loads the executable on the first lookup.
        void* symbol = CFBundleGetFunctionPointerForName(bundle, entry.factoryName);
        if (symbol == nullptr) {
            return kAudioUnitErr_InvalidFile;
        }
        factories.push_back(reinterpret_cast<AudioComponentFactoryFunction>(symbol));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (AudioComponentRegister(&entries[i].description, entries[i].name, entries[i].version,
                                   factories[i]) == nullptr) {
            return kAudio_MemFullError;
        }
        // Counts accepted entries, not new components: registering the same bundle again finds the
        // existing ones and gives the same count.
        ++registered;
    }
    return noErr;
}

} // namespace

extern "C" OSStatus QAudioComponentRegisterBundle(CFURLRef bundleURL, UInt32* outCount) {
    if (outCount != nullptr) {
        *outCount = 0;
    }
    if (bundleURL == nullptr) {
        return kAudio_ParamError;
    }
    try {
        // A loaded bundle stays alive without this reference.
        const CFRef<CFBundleRef> bundle(CFBundleCreate(kCFAllocatorDefault, bundleURL), kCFAdopt);
        if (!bundle) {
            return hasInfoFile(bundleURL) ? OSStatus(kAudioUnitErr_InvalidFile)
                                          : OSStatus(kAudio_FileNotFoundError);
        }
        UInt32 registered = 0;
        const OSStatus status = registerBundle(bundle.get(), registered);
        // Written on failure too, so the caller learns of a partial registration.
        if (outCount != nullptr) {
            *outCount = registered;
        }
        return status;
    } catch (...) {
        return kAudio_MemFullError;
    }
}
