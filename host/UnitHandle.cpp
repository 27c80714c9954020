/*
 * Owns one Audio Unit instance and wraps the calls that open, configure and query it. Their status
 * goes through check(), which turns a failure into a HostError that starts with the caller's text;
 * teardown ignores the status. The instance belongs to one handle at a time, and initialized_
 * records whether an initialization still has to be undone before the instance is disposed of.
 */
#include "host/UnitHandle.h"

#include "host/CFText.h"
#include "host/CodeText.h"
#include "host/HostError.h"

#include <CoreFoundation/CFRef.h>

#include <cstring>
#include <utility>

namespace Quavelle::Host {

UnitHandle::UnitHandle(AudioComponent component) {
    check(AudioComponentInstanceNew(component, &unit_), "cannot open the plug-in");
}

// A moved-from handle holds no unit and has nothing to release.
UnitHandle::~UnitHandle() {
    if (!unit_)
        return;
    if (initialized_)
        AudioUnitUninitialize(unit_);
    AudioComponentInstanceDispose(unit_);
}

UnitHandle::UnitHandle(UnitHandle&& other) noexcept
    : unit_(std::exchange(other.unit_, nullptr)),
      initialized_(std::exchange(other.initialized_, false)) {}

void UnitHandle::initialize() {
    check(AudioUnitInitialize(unit_), "the plug-in cannot initialize");
    // Set only after success, so a unit that failed to initialize is disposed of without being
    // uninitialized.
    initialized_ = true;
}

void UnitHandle::uninitialize() {
    if (initialized_)
        AudioUnitUninitialize(unit_);
    initialized_ = false;
}

void UnitHandle::setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             const void* data, UInt32 size, const std::string& what) {
    check(AudioUnitSetProperty(unit_, id, scope, element, data, size), what);
}

void UnitHandle::setParameter(AudioUnitParameterID id, AudioUnitParameterValue value,
                              const std::string& what) {
    check(AudioUnitSetParameter(unit_, id, kAudioUnitScope_Global, 0, value, 0), what);
}

AudioUnitParameterValue UnitHandle::parameter(AudioUnitParameterID id) const {
    AudioUnitParameterValue value = 0.0f;
    check(AudioUnitGetParameter(unit_, id, kAudioUnitScope_Global, 0, &value),
          "cannot read parameter " + std::to_string(id));
    return value;
}

std::vector<ParameterDescription> UnitHandle::parameters() const {
    UInt32 size = 0;
    Boolean writable = false;
    const OSStatus listed = AudioUnitGetPropertyInfo(unit_, kAudioUnitProperty_ParameterList,
                                                     kAudioUnitScope_Global, 0, &size, &writable);
    // Tested before check(), so that a unit without a parameter list gives an empty result instead
    // of an error.
    if (listed == kAudioUnitErr_InvalidProperty || size == 0)
        return {};
    check(listed, "cannot list the plug-in's parameters");
    std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
    check(AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                               ids.data(), &size),
          "cannot list the plug-in's parameters");
    // The second call sets size to the bytes it delivered, which may be fewer than announced; the
    // surplus zero IDs must go.
    ids.resize(size / sizeof(AudioUnitParameterID));

    std::vector<ParameterDescription> result;
    for (const AudioUnitParameterID id : ids) {
        AudioUnitParameterInfo info{};
        UInt32 infoSize = sizeof info;
        check(AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                   id, &info, &infoSize),
              "cannot describe parameter " + std::to_string(id));
        // The flag hands both strings over to us.
        const bool release = info.flags & kAudioUnitParameterFlag_CFNameRelease;
        const bool hasName = (info.flags & kAudioUnitParameterFlag_HasCFNameString) != 0;
        // Owned until the end of this pass, after the name has been copied into the description,
        // and released even if something below throws.
        const CFRef<CFStringRef> ownedName(release && hasName ? info.cfNameString : nullptr,
                                           kCFAdopt);
        // unitName is only valid for a custom unit.
        const CFRef<CFStringRef> ownedUnitName(
            release && info.unit == kAudioUnitParameterUnit_CustomUnit ? info.unitName : nullptr,
            kCFAdopt);
        // The length is bounded by the array, since a name may fill it without a terminating zero.
        ParameterDescription description{
            id,
            std::string(info.name, ::strnlen(info.name, sizeof info.name)),
            info.unit,
            info.minValue,
            info.maxValue,
            info.defaultValue,
            info.flags};
        // The CFString name, where there is one, replaces the one from the fixed array.
        if (hasName && info.cfNameString)
            description.name = textOf(info.cfNameString);
        result.push_back(std::move(description));
    }
    return result;
}

void UnitHandle::check(OSStatus status, const std::string& what) {
    if (status != noErr)
        throw HostError(what + ": " + statusText(status));
}

} // namespace Quavelle::Host
