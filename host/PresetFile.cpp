/*
 * Moves a unit's state between a property-list file and a running unit. Reading bounds the file
 * size, parses the contents and accepts the dictionary if its three component codes match;
 * capturing asks a unit for the same kind of dictionary. Both end in a PresetFile holding that
 * state, which can then be applied to a unit or written out as XML. origin_ travels with it to
 * name the preset if a unit refuses it.
 */
#include "host/PresetFile.h"

#include "host/AtomicOutputFile.h"
#include "host/CodeText.h"
#include "host/HostError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace Quavelle::Host {

namespace {

// Gives nullopt when the key is absent, holds something other than a number, or holds one that
// does not convert to 32 bits without loss. The type is tested before the cast, since
// CFNumberGetValue needs a real CFNumber.
std::optional<SInt32> numberFor(CFDictionaryRef dictionary, const char* key) {
    CFRef<CFStringRef> name(
        CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8), kCFAdopt);
    const void* value = CFDictionaryGetValue(dictionary, name.get());
    SInt32 number = 0;
    if (!value || CFGetTypeID(value) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number))
        return std::nullopt;
    return number;
}

std::string tooLarge(const std::string& what, std::size_t limit) {
    return what + " is larger than " + std::to_string(limit / (1024 * 1024)) +
           " MiB, more than a preset can need";
}

// Closes the descriptor on each way out of readAtMost, including the throws.
struct ClosedOnExit {
    int fd;
    ~ClosedOnExit() { ::close(fd); }
};

// The whole file, refused past `limit` bytes whatever it claims to be: its size is checked
// first where it has one, and reading stops one byte past the limit where it has none.
std::vector<char> readAtMost(const std::filesystem::path& path, std::size_t limit,
                             const std::string& what) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw HostError("cannot read " + what + ": " + std::strerror(errno));
    const ClosedOnExit closer{fd};
    struct stat status {};
    // A regular file's st_size is its length; a pipe has none to go by, so it passes on to the
    // counted read below.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > limit)
        throw HostError(tooLarge(what, limit));
    // The extra byte tells a full file from an oversized one. With a limit of 4, the buffer holds
    // 5: a 4-byte file ends at size 4 and passes, while a 9-byte pipe stops at 5 and is refused.
    std::vector<char> bytes(limit + 1);
    std::size_t size = 0;
    while (size < bytes.size()) {
        // A read may return fewer bytes than asked for, so the loop goes on until the end of the
        // file or a full buffer. A signal that interrupts it is no failure.
        const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw HostError("cannot read " + what + ": " + std::strerror(errno));
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    if (size > limit)
        throw HostError(tooLarge(what, limit));
    bytes.resize(size);
    return bytes;
}

std::string componentText(UInt32 type, UInt32 subtype, UInt32 manufacturer) {
    return fourCharText(type) + "/" + fourCharText(subtype) + "/" + fourCharText(manufacturer);
}

} // namespace

PresetFile::PresetFile(CFRef<CFDictionaryRef> state, std::string origin)
    : state_(std::move(state)), origin_(std::move(origin)) {}

PresetFile PresetFile::read(const std::filesystem::path& path,
                            const AudioComponentDescription& component) {
    const std::string name = "'" + path.string() + "'";
    const std::vector<char> bytes = readAtMost(path, kMaximumBytes, "preset " + name);

    CFRef<CFDataRef> data(CFDataCreate(kCFAllocatorDefault,
                                       reinterpret_cast<const UInt8*>(bytes.data()),
                                       static_cast<CFIndex>(bytes.size())),
                          kCFAdopt);
    CFRef<CFPropertyListRef> list(CFPropertyListCreateWithData(kCFAllocatorDefault, data.get(),
                                                               kCFPropertyListImmutable, nullptr,
                                                               nullptr),
                                  kCFAdopt);
    if (!list)
        throw HostError("preset " + name + " is not a property list");
    if (CFGetTypeID(list.get()) != CFDictionaryGetTypeID())
        throw HostError("preset " + name + " holds no preset dictionary");
    // list and dictionary each release one reference, so the second owner must retain its own.
    CFRef<CFDictionaryRef> dictionary(static_cast<CFDictionaryRef>(list.get()), kCFRetain);

    // The codes are read as signed 32-bit numbers, so the comparison below casts them back to
    // unsigned: a stored -1 compares as 4294967295.
    const auto type = numberFor(dictionary.get(), kAUPresetTypeKey);
    const auto subtype = numberFor(dictionary.get(), kAUPresetSubtypeKey);
    const auto manufacturer = numberFor(dictionary.get(), kAUPresetManufacturerKey);
    if (!type || !subtype || !manufacturer)
        throw HostError("preset " + name + " names no component (type, subtype, manufacturer)");
    // The unit checks subtype and manufacturer itself but not the type; a host checks all
    // three so that a foreign preset is named as such.
    if (UInt32(*type) != component.componentType ||
        UInt32(*subtype) != component.componentSubType ||
        UInt32(*manufacturer) != component.componentManufacturer)
        throw HostError("preset " + name + " is for another component (" +
                        componentText(UInt32(*type), UInt32(*subtype), UInt32(*manufacturer)) +
                        ", not " +
                        componentText(component.componentType, component.componentSubType,
                                      component.componentManufacturer) +
                        ")");
    return PresetFile(std::move(dictionary), name);
}

// The name is set before the state is read, so that a unit which keeps it can include it. The
// number -1 marks a user preset. preset borrows presetName, which lives until the function
// returns.
PresetFile PresetFile::capture(UnitHandle& unit, const std::string& name) {
    CFRef<CFStringRef> presetName(
        CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8),
        kCFAdopt);
    const AUPreset preset{-1, presetName.get()};
    // The name is cosmetic: a unit without PresentPreset still saves its state.
    AudioUnitSetProperty(unit.get(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                         &preset, sizeof preset);

    CFRef<CFPropertyListRef> list;
    UInt32 size = sizeof(CFPropertyListRef);
    UnitHandle::check(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ClassInfo,
                                           kAudioUnitScope_Global, 0, list.receive(), &size),
                      "cannot read the plug-in's state");
    if (!list || CFGetTypeID(list.get()) != CFDictionaryGetTypeID())
        throw HostError("the plug-in's state is not a dictionary");
    CFRef<CFDictionaryRef> dictionary(static_cast<CFDictionaryRef>(list.get()), kCFRetain);
    return PresetFile(std::move(dictionary), "'" + name + "'");
}

// The dictionary stays owned by state_, so one PresetFile can be applied more than once.
void PresetFile::applyTo(UnitHandle& unit) const {
    const CFPropertyListRef list = state_.get();
    unit.setProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, list,
                     "the plug-in refuses preset " + origin_);
}

void PresetFile::writeTo(AtomicOutputFile& output) const {
    CFRef<CFDataRef> data(CFPropertyListCreateData(kCFAllocatorDefault, state_.get(),
                                                   kCFPropertyListXMLFormat_v1_0, 0, nullptr),
                          kCFAdopt);
    // Serialising gives null when the state holds a type that a property list cannot express.
    if (!data)
        throw HostError("cannot write the plug-in's state as a property list");
    output.write(CFDataGetBytePtr(data.get()),
                 static_cast<std::size_t>(CFDataGetLength(data.get())));
}

} // namespace Quavelle::Host
