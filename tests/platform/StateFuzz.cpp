// libFuzzer target for the saved-state restore path. Each input is tried as a property list
// handed to ClassInfo, and as the "data" block of an otherwise valid state. A refused state
// must leave the unit exactly as it was; an accepted one must leave only finite values.

#include "gain/TestGain.h"

#include <AudioToolbox/AudioToolbox.h>
#include <CoreFoundation/CFRef.h>

#include <AudioUnitSDK/AUPlugInDispatch.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Runs every input against one initialized unit, made on first use and kept for the life of the
// process; a failure to make it, or a broken rule later, aborts, which the fuzzer reports as a
// crash. An input gives up to two restore attempts, and each attempt sets known values, takes a
// snapshot, restores and compares with a second snapshot. Because the unit is shared, setting
// those values first is what keeps the parameters and preset name left by one attempt out of the
// next comparison.
AudioUnit fuzzedUnit() {
    static const AudioUnit unit = [] {
        const AudioComponentDescription desc{0x61756678 /* 'aufx' */, 0x74476169 /* 'tGai' */,
                                             0x51765473 /* 'QvTs' */, 0, 0};
        const AudioComponent component = AudioComponentRegister(
            &desc, CFSTR("Fuzzed Gain"), 1, &ausdk::AUBaseFactory<TestGain>::Factory);
        AudioUnit instance = nullptr;
        if (component == nullptr || AudioComponentInstanceNew(component, &instance) != noErr ||
            AudioUnitInitialize(instance) != noErr) {
            std::abort();
        }
        return instance;
    }();
    return unit;
}

struct Snapshot {
    float values[TestGain::kParameterCount] = {};
    CFRef<CFStringRef> presetName;
};

Snapshot take(AudioUnit unit) {
    Snapshot snapshot;
    for (AudioUnitParameterID id = 0; id < TestGain::kParameterCount; ++id) {
        AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &snapshot.values[id]);
    }
    AUPreset preset{};
    UInt32 size = sizeof preset;
    AudioUnitGetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset,
                         &size);
    // The property hands over a reference to the name, so the snapshot adopts it and later
    // releases it.
    snapshot.presetName = CFRef(preset.presetName, kCFAdopt);
    return snapshot;
}

void prepare(AudioUnit unit) {
    const float values[TestGain::kParameterCount] = {1.5f, -0.5f, 0.25f};
    for (AudioUnitParameterID id = 0; id < TestGain::kParameterCount; ++id) {
        AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, values[id], 0);
    }
    // A negative number marks a user preset, which is known by its name.
    const AUPreset preset{-1, CFSTR("Before")};
    AudioUnitSetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset,
                         sizeof preset);
}

void tryRestore(AudioUnit unit, CFPropertyListRef state) {
    prepare(unit);
    const Snapshot before = take(unit);
    const OSStatus status = AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo,
                                                 kAudioUnitScope_Global, 0, &state, sizeof state);
    const Snapshot after = take(unit);
    for (AudioUnitParameterID id = 0; id < TestGain::kParameterCount; ++id) {
        // Compares the bits, so that 0 and -0 differ and a NaN equals itself.
        const bool unchanged =
            std::memcmp(&before.values[id], &after.values[id], sizeof(float)) == 0;
        // An accepted state may change the values but not make them infinite or NaN, so the finite
        // check applies to both outcomes.
        if ((status != noErr && !unchanged) || !std::isfinite(after.values[id])) {
            std::abort();
        }
    }
    // An accepted state may bring its own name, so names are compared only after a refusal.
    if (status != noErr && !CFEqual(before.presetName.get(), after.presetName.get())) {
        std::abort();
    }
    if (status != noErr && status != kAudioUnitErr_InvalidPropertyValue) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const AudioUnit unit = fuzzedUnit();
    const CFRef bytes(CFDataCreate(kCFAllocatorDefault, data, static_cast<CFIndex>(size)),
                      kCFAdopt);

    const CFRef plist(CFPropertyListCreateWithData(kCFAllocatorDefault, bytes.get(),
                                                   kCFPropertyListImmutable, nullptr, nullptr),
                      kCFAdopt);
    // Bytes that do not parse as a property list give null, and then only the second attempt is
    // made.
    if (plist)
        tryRestore(unit, plist.get());

    // Read after the first attempt, so it includes what an accepted list has just set; the copy
    // below replaces only its data block.
    CFRef<CFPropertyListRef> saved;
    UInt32 stateSize = sizeof(CFPropertyListRef);
    AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                         saved.receive(), &stateSize);
    const CFRef state(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0,
                                                    static_cast<CFDictionaryRef>(saved.get())),
                      kCFAdopt);
    CFDictionarySetValue(state.get(), CFSTR(kAUPresetDataKey), bytes.get());
    tryRestore(unit, state.get());
    return 0;
}
