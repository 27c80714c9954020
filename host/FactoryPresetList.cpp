/*
 * Reads a unit's factory presets once, at construction, and copies each number and name into
 * entries_, so that find() and names() need neither the unit nor its preset records afterwards.
 * choose() goes the other way: it rebuilds an AUPreset from an Entry and sets it on the unit as
 * the present preset.
 */
#include "host/FactoryPresetList.h"

#include "host/CFText.h"

#include <CoreFoundation/CFRef.h>

#include <algorithm>
#include <cctype>

namespace Quavelle::Host {

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    // Given both end iterators, std::equal finds texts of different lengths unequal instead of
    // reading past the shorter one. The casts matter because std::tolower is undefined for a
    // negative char, which a UTF-8 byte can be.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

FactoryPresetList::FactoryPresetList(const UnitHandle& unit) {
    CFArrayRef presets = nullptr;
    UInt32 size = sizeof presets;
    // A failed query is treated like a unit without presets: the list stays empty and nothing is
    // thrown.
    if (AudioUnitGetProperty(unit.get(), kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global,
                             0, &presets, &size) != noErr ||
        presets == nullptr)
        return;
    // The array is ours; the records it points at stay the unit's.
    const CFRef<CFArrayRef> owned(presets, kCFAdopt);
    for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i) {
        const auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
        if (preset != nullptr)
            entries_.push_back({preset->presetNumber, textOf(preset->presetName)});
    }
}

std::optional<FactoryPresetList::Entry> FactoryPresetList::find(const std::string& name) const {
    // If two presets share a name, the first in the unit's order wins.
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return sameIgnoringCase(entry.name, name);
    });
    if (found == entries_.end())
        return std::nullopt;
    return *found;
}

std::string FactoryPresetList::names() const {
    std::string text;
    for (const Entry& entry : entries_)
        text += (text.empty() ? "" : ", ") + entry.name;
    return text.empty() ? "none" : text;
}

void FactoryPresetList::choose(UnitHandle& unit, const Entry& preset) {
    // AUPreset holds only a bare string reference, so this owner has to live until setProperty has
    // returned.
    const CFRef<CFStringRef> name(
        CFStringCreateWithCString(kCFAllocatorDefault, preset.name.c_str(), kCFStringEncodingUTF8),
        kCFAdopt);
    const AUPreset chosen{preset.number, name.get()};
    unit.setProperty(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, chosen,
                     "the plug-in refuses its factory preset '" + preset.name + "'");
}

} // namespace Quavelle::Host
