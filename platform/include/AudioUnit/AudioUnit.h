/* Umbrella header of the Audio Unit framework: the component and Audio Unit calls. */
#ifndef QUAVELLE_AUDIOUNIT_AUDIOUNIT_H
#define QUAVELLE_AUDIOUNIT_AUDIOUNIT_H

#include <AudioUnit/AUComponent.h>
#include <AudioUnit/AudioComponent.h>
#include <AudioUnit/AudioUnitProperties.h>

#endif
