#pragma once

/* Umbrella header of the Audio Unit framework: the component and Audio Unit calls. */

#include <AudioUnit/AUComponent.h>
#include <AudioUnit/AudioComponent.h>
#include <AudioUnit/AudioUnitProperties.h>
