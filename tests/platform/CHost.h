#pragma once

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the registered test gain from C, renders one stereo slice of 64 frames of ones
   with the gain set to `gain`, and stores the first output sample of each channel. */
OSStatus CHostRenderGain(float gain, float* outLeft, float* outRight);

#ifdef __cplusplus
}
#endif
