/* Umbrella header of the AudioToolbox framework stand-in. */
#ifndef QUAVELLE_AUDIOTOOLBOX_AUDIOTOOLBOX_H
#define QUAVELLE_AUDIOTOOLBOX_AUDIOTOOLBOX_H

#include <AudioToolbox/AUComponent.h>
#include <AudioToolbox/AudioComponent.h>
#include <AudioToolbox/AudioUnitProperties.h>
#include <CoreAudioTypes/CoreAudioTypes.h>
#include <CoreFoundation/CoreFoundation.h>

#endif
