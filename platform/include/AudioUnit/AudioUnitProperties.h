#pragma once

/* The Audio Unit framework's spelling of this header; the declarations live in AudioToolbox. */
#include <AudioToolbox/AudioUnitProperties.h>
