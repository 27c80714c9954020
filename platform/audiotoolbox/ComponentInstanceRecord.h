#pragma once

#include <AudioToolbox/AudioComponent.h>

// What an AudioComponentInstance points at: the plug-in interface record its factory returned
// (the `self` of every method call) and the component it was made from.
struct ComponentInstanceRecord {
    AudioComponentPlugInInterface* plugIn = nullptr;
    AudioComponent component = nullptr;
};
