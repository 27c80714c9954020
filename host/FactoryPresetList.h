#pragma once

#include "host/UnitHandle.h"

#include <AudioToolbox/AudioToolbox.h>

#include <optional>
#include <string>
#include <vector>

namespace Quavelle::Host {

// The factory presets a unit offers (kAudioUnitProperty_FactoryPresets), by number and name,
// and choosing one the way a host does (kAudioUnitProperty_PresentPreset).
class FactoryPresetList {
public:
    struct Entry {
        SInt32 number = 0;
        std::string name;
    };

    // Empty for a unit that offers none.
    explicit FactoryPresetList(const UnitHandle& unit);

    const std::vector<Entry>& entries() const { return entries_; }
    // The preset of that name, ignoring ASCII case.
    std::optional<Entry> find(const std::string& name) const;
    // "A, B, C", or "none".
    std::string names() const;

    // HostError when the unit refuses it.
    static void choose(UnitHandle& unit, const Entry& preset);

private:
    std::vector<Entry> entries_;
};

} // namespace Quavelle::Host
