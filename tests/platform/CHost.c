/* A host written in C11 against the public headers only, the way hosts for the real platform
   are written. */

#include "CHost.h"

#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/AudioUnit.h>

#include <stdlib.h>

/* Finds the registered test gain, opens it, feeds it ones through a render callback and renders a
   single slice, so the output samples are the effect of the gain alone. CHostRenderGain passes one
   status from step to step, and a failed step skips those after it. */
enum { kSliceFrames = 64 };

/* Writes `frames` floats into each buffer, which fits buffers of one channel each. */
static OSStatus fillOnes(void* refCon, AudioUnitRenderActionFlags* flags,
                         const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                         AudioBufferList* data) {
    (void)refCon;
    (void)flags;
    (void)timeStamp;
    (void)bus;
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b) {
        float* samples = (float*)data->mBuffers[b].mData;
        for (UInt32 i = 0; i < frames; ++i) {
            samples[i] = 1.0f;
        }
    }
    return noErr;
}

/* The out values are written only when noErr is returned. */
OSStatus CHostRenderGain(float gain, float* outLeft, float* outRight) {
    AudioComponentDescription desc = {kAudioUnitType_Effect, 0, 0, 0, 0};
    desc.componentSubType = 0x74476169;      /* 'tGai' */
    desc.componentManufacturer = 0x51765473; /* 'QvTs' */
    /* NULL starts the search at the first component. Until an instance is open there is nothing to
       dispose of, so the early returns are complete. */
    AudioComponent component = AudioComponentFindNext(NULL, &desc);
    if (component == NULL) {
        return kAudioUnitErr_InvalidFile;
    }
    AudioUnit unit = NULL;
    OSStatus status = AudioComponentInstanceNew(component, &unit);
    if (status != noErr) {
        return status;
    }
    AURenderCallbackStruct callback = {fillOnes, NULL};
    status = AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                                  0, &callback, sizeof callback);
    if (status == noErr) {
        status = AudioUnitSetParameter(unit, 0, kAudioUnitScope_Global, 0, gain, 0);
    }
    if (status == noErr) {
        status = AudioUnitInitialize(unit);
    }
    if (status == noErr) {
        /* AudioBufferList already contains one AudioBuffer, so room for one more makes two. */
        AudioBufferList* list =
            (AudioBufferList*)malloc(sizeof(AudioBufferList) + sizeof(AudioBuffer));
        float left[kSliceFrames];
        float right[kSliceFrames];
        list->mNumberBuffers = 2;
        list->mBuffers[0].mNumberChannels = 1;
        list->mBuffers[0].mDataByteSize = sizeof left;
        list->mBuffers[0].mData = left;
        list->mBuffers[1].mNumberChannels = 1;
        list->mBuffers[1].mDataByteSize = sizeof right;
        list->mBuffers[1].mData = right;
        AudioTimeStamp time = {0};
        time.mFlags = kAudioTimeStampSampleTimeValid;
        AudioUnitRenderActionFlags flags = 0;
        status = AudioUnitRender(unit, &flags, &time, 0, kSliceFrames, list);
        /* Takes the first left sample and the last right one, index 63, so both ends of the slice
           are looked at. */
        if (status == noErr) {
            *outLeft = left[0];
            *outRight = right[kSliceFrames - 1];
        }
        free(list);
    }
    /* Reached after a failed step too. Its own result is dropped, so the caller sees the status of
       the step that failed. */
    AudioComponentInstanceDispose(unit);
    return status;
}
