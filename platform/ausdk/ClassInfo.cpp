/*
 * Converts a unit's parameter values, element names and preset name to a property-list dictionary
 * and back. Save packs the values into big-endian words and stageData reads the same layout, so
 * the two sides must change together. Restore works in two passes: the stage functions check the
 * dictionary and collect the intended changes in a StagedState, and only when all of it is
 * accepted are they applied. The staged pointers are borrowed from the unit and the dictionary, so
 * both must outlive the call.
 */
#include "ausdk/ClassInfo.h"

#include <AudioUnitSDK/AUBase.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace ausdk {
namespace {

// The scopes whose parameter values are saved. stageData accepts scope numbers up to
// kAudioUnitScope_Output, which matches this list because the three are numbered 0 to 2; adding a
// scope here means widening that test.
constexpr AudioUnitScope kStateScopes[] = {kAudioUnitScope_Global, kAudioUnitScope_Input,
                                           kAudioUnitScope_Output};
// Names also cover the group scope, whose parameter values are not part of the state.
constexpr AudioUnitScope kNamedScopes[] = {kAudioUnitScope_Global, kAudioUnitScope_Input,
                                           kAudioUnitScope_Output, kAudioUnitScope_Group};

// Most significant byte first, whatever the machine: 0x3F000000, the bits of 0.5f, becomes 3F 00
// 00 00.
void appendWord(std::vector<UInt8>& bytes, UInt32 word) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<UInt8>(word >> shift));
    }
}

UInt32 readWord(const UInt8* bytes) noexcept {
    return (UInt32{bytes[0]} << 24) | (UInt32{bytes[1]} << 16) | (UInt32{bytes[2]} << 8) |
           UInt32{bytes[3]};
}

// The dictionary retains the number, so the local reference can be released on return.
void setNumber(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value) {
    const CFRef number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value), kCFAdopt);
    CFDictionarySetValue(dict, key, number.get());
}

// Returns a +1 string such as "12". Property-list keys have to be strings, so scope and element
// numbers are spelled out.
CFStringRef copyDecimal(UInt32 value) {
    const std::string text = std::to_string(value);
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

// Asks the unit for the parameter's flags to decide whether Save leaves it out, as it does for
// read-only meters. A parameter whose info cannot be had is kept.
bool omittedFromState(AUBase& unit, AudioUnitScope scope, AudioUnitParameterID id) {
    AudioUnitParameterInfo info{};
    if (unit.GetParameterInfo(scope, id, info) != noErr) {
        return false;
    }
    if ((info.flags & kAudioUnitParameterFlag_CFNameRelease) != 0) {
        // Only the flags are wanted; the strings are ours to release.
        if ((info.flags & kAudioUnitParameterFlag_HasCFNameString) != 0) {
            const CFRef name(info.cfNameString, kCFAdopt);
        }
        if (info.unit == kAudioUnitParameterUnit_CustomUnit) {
            const CFRef unitName(info.unitName, kCFAdopt);
        }
    }
    return (info.flags &
            (kAudioUnitParameterFlag_OmitFromPresets | kAudioUnitParameterFlag_MeterReadOnly)) != 0;
}

// Builds the "data" bytes. IDs are taken to run from 0 to the parameter count minus one, as
// UseIndexedParameters lays them out. A single global element with parameter 0 at 0.5 gives the
// words 0, 0, 1, 0, 0x3F000000, 20 bytes in all.
std::vector<UInt8> parameterData(AUBase& unit) {
    std::vector<UInt8> bytes;
    std::vector<std::pair<AudioUnitParameterID, AudioUnitParameterValue>> values;
    for (const AudioUnitScope scopeID : kStateScopes) {
        AUScope& scope = unit.GetScope(scopeID);
        for (UInt32 index = 0; index < scope.GetNumberOfElements(); ++index) {
            AUElement* element = scope.GetElement(index);
            values.clear();
            for (AudioUnitParameterID id = 0; id < element->GetNumberOfParameters(); ++id) {
                if (!omittedFromState(unit, scopeID, id)) {
                    values.emplace_back(id, element->GetParameter(id));
                }
            }
            // The count precedes the pairs, so the values are collected first; an element left
            // with none writes no header at all.
            if (values.empty()) {
                continue;
            }
            appendWord(bytes, scopeID);
            appendWord(bytes, index);
            appendWord(bytes, static_cast<UInt32>(values.size()));
            for (const auto& [id, value] : values) {
                appendWord(bytes, id);
                appendWord(bytes, std::bit_cast<UInt32>(value));
            }
        }
    }
    return bytes;
}

// scope number → element index → name, as strings.
CFDictionaryRef copyElementNames(AUBase& unit) {
    CFRef names(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                          &kCFTypeDictionaryValueCallBacks),
                kCFAdopt);
    for (const AudioUnitScope scopeID : kNamedScopes) {
        AUScope& scope = unit.GetScope(scopeID);
        // Skipping unnamed scopes keeps the result empty when nothing is named, which is how Save
        // knows to leave the key out.
        if (!scope.HasElementWithName()) {
            continue;
        }
        const CFRef scopeNames(CFDictionaryCreateMutable(kCFAllocatorDefault, 0,
                                                         &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks),
                               kCFAdopt);
        for (UInt32 index = 0; index < scope.GetNumberOfElements(); ++index) {
            if (CFStringRef name = scope.GetElement(index)->GetName()) {
                const CFRef key(copyDecimal(index), kCFAdopt);
                CFDictionarySetValue(scopeNames.get(), key.get(), name);
            }
        }
        const CFRef key(copyDecimal(scopeID), kCFAdopt);
        CFDictionarySetValue(names.get(), key.get(), scopeNames.get());
    }
    return names.release();
}

// What a valid state will change, gathered before anything is applied.
struct StagedState {
    struct Value {
        AUElement* element = nullptr;
        AudioUnitParameterID id = 0;
        AudioUnitParameterValue value = 0;
    };
    struct Name {
        AUElement* element = nullptr;
        // Not retained: the string belongs to the dictionary being restored, and
        // AUElement::SetName takes its own reference.
        CFStringRef name = nullptr;
    };
    std::vector<Value> values;
    std::vector<Name> elementNames;
    CFStringRef presetName = nullptr;
};

// Returns a borrowed value, valid as long as the dictionary holds it, or null when the key is
// absent.
const void* valueForKey(CFDictionaryRef dict, const char* key) {
    const CFRef cfKey(CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8),
                      kCFAdopt);
    return CFDictionaryGetValue(dict, cfKey.get());
}

bool isType(const void* value, CFTypeID type) {
    return value != nullptr && CFGetTypeID(value) == type;
}

// An integer key that must be present; false when it is missing or not a number.
bool readInteger(CFDictionaryRef dict, const char* key, SInt64& out) {
    const void* value = valueForKey(dict, key);
    // CFNumberGetValue also reports failure for a lossy conversion, so 1.5 is refused instead of
    // truncated.
    return isType(value, CFNumberGetTypeID()) &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &out);
}

// A component code saved as a signed 32-bit number (or, by other writers, unsigned).
bool sameCode(SInt64 saved, OSType code) {
    // Both ways of writing a code meet after the cast: -1 and 4294967295 each become 0xFFFFFFFF.
    // The range test keeps wider numbers from matching by their low 32 bits alone.
    return saved >= INT32_MIN && saved <= static_cast<SInt64>(UINT32_MAX) &&
           static_cast<OSType>(saved) == code;
}

// Decodes the words written by parameterData. A structural error or a non-finite value gives
// false; entries staged before it stay behind in staged, which Restore then discards unused. Empty
// data is valid.
bool stageData(AUBase& unit, CFDataRef data, StagedState& staged) {
    const CFIndex length = CFDataGetLength(data);
    if (length % 4 != 0) {
        return false;
    }
    const UInt8* bytes = CFDataGetBytePtr(data);
    const std::size_t words = static_cast<std::size_t>(length) / 4;
    std::size_t at = 0;
    while (at < words) {
        // A record header takes three words. The subtraction cannot wrap, since at does not pass
        // words.
        if (words - at < 3) {
            return false;
        }
        const UInt32 scopeID = readWord(bytes + at * 4);
        const UInt32 elementIndex = readWord(bytes + (at + 1) * 4);
        const UInt32 count = readWord(bytes + (at + 2) * 4);
        at += 3;
        // Dividing the remaining words, rather than doubling count, avoids overflow from a huge
        // count. With 5 words in all, 2 remain after the header, so a count of 1 passes and 2
        // fails.
        if (scopeID > kAudioUnitScope_Output || count > (words - at) / 2) {
            return false;
        }
        AUElement* element = unit.GetScope(scopeID).GetElement(elementIndex);
        for (UInt32 i = 0; i < count; ++i, at += 2) {
            const AudioUnitParameterID id = readWord(bytes + at * 4);
            const auto value =
                std::bit_cast<AudioUnitParameterValue>(readWord(bytes + (at + 1) * 4));
            // Checked even for values that will be skipped, so whether the number is acceptable
            // does not depend on which elements this unit has.
            if (!std::isfinite(value)) {
                return false;
            }
            // A pair this unit has no place for is passed over while at still advances, which
            // keeps the next header in step. Testing the ID here also keeps SetParameter from
            // throwing for an unknown one when Restore is halfway through.
            if (element != nullptr && element->HasParameterID(id)) {
                staged.values.push_back({element, id, value});
            }
        }
    }
    return true;
}

// Looks up the unit's own scopes and elements in the dictionary instead of walking its keys, so
// names for elements that do not exist here go unnoticed. A value of the wrong type fails the
// whole state.
bool stageElementNames(AUBase& unit, CFDictionaryRef names, StagedState& staged) {
    for (const AudioUnitScope scopeID : kNamedScopes) {
        const CFRef scopeKey(copyDecimal(scopeID), kCFAdopt);
        const void* scopeNames = CFDictionaryGetValue(names, scopeKey.get());
        if (scopeNames == nullptr) {
            continue;
        }
        if (!isType(scopeNames, CFDictionaryGetTypeID())) {
            return false;
        }
        AUScope& scope = unit.GetScope(scopeID);
        for (UInt32 index = 0; index < scope.GetNumberOfElements(); ++index) {
            const CFRef elementKey(copyDecimal(index), kCFAdopt);
            const void* name =
                CFDictionaryGetValue(static_cast<CFDictionaryRef>(scopeNames), elementKey.get());
            if (name == nullptr) {
                continue;
            }
            if (!isType(name, CFStringGetTypeID())) {
                return false;
            }
            staged.elementNames.push_back(
                {scope.GetElement(index), static_cast<CFStringRef>(name)});
        }
    }
    return true;
}

bool stage(AUBase& unit, CFPropertyListRef state, StagedState& staged) {
    if (!isType(state, CFDictionaryGetTypeID())) {
        return false;
    }
    const auto dict = static_cast<CFDictionaryRef>(state);
    if (valueForKey(dict, kAUPresetPartKey) != nullptr) {
        return false;
    }
    const AudioComponentDescription& desc = unit.GetComponentDescription();
    SInt64 version = -1;
    SInt64 subtype = 0;
    SInt64 manufacturer = 0;
    // Version, subtype and manufacturer must all be present and match; the type, though saved, is
    // not compared.
    if (!readInteger(dict, kAUPresetVersionKey, version) || version != 0 ||
        !readInteger(dict, kAUPresetSubtypeKey, subtype) ||
        !sameCode(subtype, desc.componentSubType) ||
        !readInteger(dict, kAUPresetManufacturerKey, manufacturer) ||
        !sameCode(manufacturer, desc.componentManufacturer)) {
        return false;
    }
    // Data, name and element names may each be absent, but one that is present must have the right
    // type.
    if (const void* data = valueForKey(dict, kAUPresetDataKey)) {
        if (!isType(data, CFDataGetTypeID()) ||
            !stageData(unit, static_cast<CFDataRef>(data), staged)) {
            return false;
        }
    }
    if (const void* name = valueForKey(dict, kAUPresetNameKey)) {
        if (!isType(name, CFStringGetTypeID())) {
            return false;
        }
        staged.presetName = static_cast<CFStringRef>(name);
    }
    if (const void* names = valueForKey(dict, kAUPresetElementNameKey)) {
        if (!isType(names, CFDictionaryGetTypeID()) ||
            !stageElementNames(unit, static_cast<CFDictionaryRef>(names), staged)) {
            return false;
        }
    }
    return true;
}

} // namespace

CFDictionaryRef ClassInfo::Save(AUBase& unit) {
    CFRef holder(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks),
                 kCFAdopt);
    CFMutableDictionaryRef dict = holder.get();
    const AudioComponentDescription& desc = unit.GetComponentDescription();
    setNumber(dict, CFSTR(kAUPresetVersionKey), 0);
    // Codes above 0x7FFFFFFF turn negative as SInt32; sameCode maps them back.
    setNumber(dict, CFSTR(kAUPresetTypeKey), static_cast<SInt32>(desc.componentType));
    setNumber(dict, CFSTR(kAUPresetSubtypeKey), static_cast<SInt32>(desc.componentSubType));
    setNumber(dict, CFSTR(kAUPresetManufacturerKey),
              static_cast<SInt32>(desc.componentManufacturer));

    // With no parameters to save, the data is still stored, at length zero, which stageData
    // accepts.
    const std::vector<UInt8> bytes = parameterData(unit);
    const CFRef data(
        CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())),
        kCFAdopt);
    CFDictionarySetValue(dict, CFSTR(kAUPresetDataKey), data.get());

    CFStringRef name = unit.GetCurrentPreset().presetName;
    if (name != nullptr) {
        CFDictionarySetValue(dict, CFSTR(kAUPresetNameKey), name);
    } else {
        CFDictionarySetValue(dict, CFSTR(kAUPresetNameKey), CFSTR("Untitled"));
    }

    const CFRef elementNames(copyElementNames(unit), kCFAdopt);
    if (CFDictionaryGetCount(elementNames.get()) > 0) {
        CFDictionarySetValue(dict, CFSTR(kAUPresetElementNameKey), elementNames.get());
    }
    return holder.release();
}

OSStatus ClassInfo::Restore(AUBase& unit, CFPropertyListRef state) {
    StagedState staged;
    if (!stage(unit, state, staged)) {
        return kAudioUnitErr_InvalidPropertyValue;
    }
    for (const StagedState::Value& value : staged.values) {
        value.element->SetParameter(value.id, value.value);
    }
    for (const StagedState::Name& name : staged.elementNames) {
        name.element->SetName(name.name);
    }
    // A restored state is a preset of the host's, named as saved ("Untitled" without a name).
    unit.NewCustomPresetSet(
        AUPreset{-1, staged.presetName != nullptr ? staged.presetName : CFSTR("Untitled")});
    return noErr;
}

} // namespace ausdk
