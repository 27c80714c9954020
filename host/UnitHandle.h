#pragma once

#include "host/ParameterDescription.h"

#include <AudioToolbox/AudioToolbox.h>

#include <string>
#include <vector>

namespace Quavelle::Host {

// Owns one open Audio Unit instance: uninitialises and disposes of it when it goes away.
// The throwing calls are for set-up steps whose failure ends the command; each names what it
// was doing in its HostError.
class UnitHandle {
public:
    explicit UnitHandle(AudioComponent component);
    ~UnitHandle();
    UnitHandle(UnitHandle&& other) noexcept;
    UnitHandle& operator=(UnitHandle&&) = delete;
    UnitHandle(const UnitHandle&) = delete;
    UnitHandle& operator=(const UnitHandle&) = delete;

    AudioUnit get() const { return unit_; }

    void initialize();
    void uninitialize();

    void setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     const void* data, UInt32 size, const std::string& what);
    template <typename Value>
    void setProperty(AudioUnitPropertyID id, AudioUnitScope scope, const Value& value,
                     const std::string& what) {
        setProperty(id, scope, 0, &value, sizeof value, what);
    }
    template <typename Value>
    Value property(AudioUnitPropertyID id, AudioUnitScope scope, const std::string& what) const {
        Value value{};
        UInt32 size = sizeof value;
        check(AudioUnitGetProperty(unit_, id, scope, 0, &value, &size), what);
        return value;
    }

    void setParameter(AudioUnitParameterID id, AudioUnitParameterValue value,
                      const std::string& what);
    AudioUnitParameterValue parameter(AudioUnitParameterID id) const;

    // The global parameters, in the order of the unit's parameter list.
    std::vector<ParameterDescription> parameters() const;

    // Throws a HostError "<what>: <status>" for a non-zero status.
    static void check(OSStatus status, const std::string& what);

private:
    AudioUnit unit_ = nullptr;
    bool initialized_ = false;
};

} // namespace Quavelle::Host
