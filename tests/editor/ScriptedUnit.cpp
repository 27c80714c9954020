/*
 * Registers an effect component inside the process and opens instances of it whose parameter calls
 * read and write a plain State. The component system calls factory, which allocates the block and
 * notes it in lastCreated, and the constructor picks up the State from there. Later calls arrive
 * with the same block as self. Disposing of the instance frees the block, so a State reference
 * must not outlive its ScriptedUnit.
 */
#include "ScriptedUnit.h"

#include <CoreFoundation/CFRef.h>

#include <cstddef>
#include <stdexcept>

namespace Quavelle::Test {

namespace {

// The plug-in interface record comes first, so the `self` of every call is the whole block.
struct PlugIn {
    AudioComponentPlugInInterface interface {};
    ScriptedUnit::State state;
};

// Has to be read straight after an instance is made: the next one overwrites it, and close does
// not reset it.
PlugIn* lastCreated = nullptr;

PlugIn& plugIn(void* self) {
    return *static_cast<PlugIn*>(self);
}

OSStatus open(void*, AudioComponentInstance) {
    return noErr;
}

OSStatus close(void* self) {
    delete &plugIn(self);
    return noErr;
}

OSStatus getParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                      AudioUnitElement element, AudioUnitParameterValue* value) {
    ScriptedUnit::State& state = plugIn(self).state;
    ++state.getCalls;
    // The range check comes first because bitset::test throws for an id of 7 or more. A refused
    // read has already been counted and leaves the output untouched.
    if (id >= ScriptedUnit::kParameterCount || scope != kAudioUnitScope_Global || element != 0 ||
        state.failingReads.test(id))
        return ScriptedUnit::kReadFailure;
    *value = state.values[id];
    return noErr;
}

OSStatus setParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                      AudioUnitElement element, AudioUnitParameterValue value, UInt32) {
    ScriptedUnit::State& state = plugIn(self).state;
    ++state.setCalls;
    if (id >= ScriptedUnit::kParameterCount || scope != kAudioUnitScope_Global || element != 0)
        return kAudioUnitErr_InvalidParameter;
    state.values[id] = value;
    return noErr;
}

AudioComponentMethod lookup(SInt16 selector) {
    switch (selector) {
    case kAudioUnitGetParameterSelect:
        return reinterpret_cast<AudioComponentMethod>(&getParameter);
    case kAudioUnitSetParameterSelect:
        return reinterpret_cast<AudioComponentMethod>(&setParameter);
    default:
        return nullptr;
    }
}

AudioComponentPlugInInterface* factory(const AudioComponentDescription*) {
    lastCreated = new PlugIn;
    lastCreated->interface = {&open, &close, &lookup, nullptr};
    return &lastCreated->interface;
}

AudioComponent scriptedComponent() {
    // Registration happens once, on first use, and later units share the component.
    static const AudioComponent component = [] {
        const AudioComponentDescription description{kAudioUnitType_Effect, 0x73637270 /* scrp */,
                                                    0x54657374 /* Test */, 0, 0};
        const CFRef name(
            CFStringCreateWithCString(nullptr, "Test: Scripted", kCFStringEncodingUTF8), kCFAdopt);
        return AudioComponentRegister(&description, name.get(), 1, &factory);
    }();
    return component;
}

} // namespace

ScriptedUnit::ScriptedUnit() {
    if (AudioComponentInstanceNew(scriptedComponent(), &instance_) != noErr)
        throw std::runtime_error("the scripted unit could not be opened");
    scripted_ = &lastCreated->state;
}

ScriptedUnit::~ScriptedUnit() {
    AudioComponentInstanceDispose(instance_);
}

} // namespace Quavelle::Test
