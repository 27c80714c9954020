#pragma once

#include "host/UnitHandle.h"

#include <AudioToolbox/AudioToolbox.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace Quavelle::Host {

class AtomicOutputFile;

// An .aupreset file: the unit's saved-state (ClassInfo) dictionary as an XML property list.
class PresetFile {
public:
    // The largest preset read: far above any state of a handful of parameters, and small enough
    // that reading a device or an endless pipe stops at once.
    static constexpr std::size_t kMaximumBytes = 4 * 1024 * 1024;

    // Reads and checks a preset for the given component; HostError for an unreadable file, one
    // larger than kMaximumBytes, a malformed property list, or a preset of another component.
    static PresetFile read(const std::filesystem::path& path,
                           const AudioComponentDescription& component);

    // The unit's current state, named `name` (as hosts do, through PresentPreset).
    static PresetFile capture(UnitHandle& unit, const std::string& name);

    // Restores the state into the unit; HostError when the unit refuses it.
    void applyTo(UnitHandle& unit) const;

    // Writes the XML property list.
    void writeTo(AtomicOutputFile& output) const;

private:
    PresetFile(CFRef<CFDictionaryRef> state, std::string origin);

    CFRef<CFDictionaryRef> state_;
    std::string origin_; // for messages
};

} // namespace Quavelle::Host
