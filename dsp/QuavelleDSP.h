#pragma once

#include "dsp/Biquad.h"
#include "dsp/ChorusConstants.h"
#include "dsp/ChorusRenderer.h"
#include "dsp/ChorusScratch.h"
#include "dsp/ChorusVoice.h"

#include <array>

namespace Quavelle {

// The four-voice stereo chorus. Only setSampleRate allocates (when a delay buffer grows);
// updateParameters, clearState and the two processing calls are real-time safe.
// No operation may overlap another on the same engine.
class QuavelleDSP {
public:
    static constexpr int kNumVoices = Quavelle::kNumVoices;

    QuavelleDSP();

    // Sizes the delay lines and designs the filters for the rate; keeps filter states, phases
    // and feedback memory, so callers follow it with clearState. A rate that is not greater
    // than 0 leaves increments and coefficients as they were.
    void setSampleRate(double sampleRate);

    // Derives the per-voice settings from rate, depth and random, each clamped to its range
    // (ChorusConstants.h). Must run after changing any of them and before the next processing
    // call.
    void updateParameters();

    // Silences delay buffers, phases, filter states and feedback; keeps every setting.
    void clearState();

    // Real-time: one block of frames. Outputs may alias the inputs. mix, spread and feedback
    // are read clamped to their ranges; a non-finite input sample is taken as 0, and a call that
    // leaves the signal memory non-finite or runaway clears it (SignalGuard.h).
    void processStereo(const float* inL, const float* inR, float* outL, float* outR, int frames);
    void process(const float* in, float* outL, float* outR, int frames);

    // The implementation the two processing calls run; by default the fastest one for this
    // processor. Every renderer gives the output of ChorusReference.
    const ChorusRenderer& renderer() const { return *renderer_; }
    // Another renderer starts its own modulation rather than using what this one computed.
    void setRenderer(const ChorusRenderer& renderer) {
        if (&renderer != renderer_)
            scratch_.restart();
        renderer_ = &renderer;
    }

    // Parameters, written directly by the effect component and kept as written.
    float rate = 1.0f;
    float depth = 0.5f;
    float random = 0.5f;
    float mix = 0.5f;
    float spread = 0.5f;
    float feedback = 0.0f;
    bool advanced = false; // stored only; processing is the same in both modes

    std::array<ChorusVoice, kNumVoices> voices;
    Biquad highPassL;
    Biquad highPassR;
    Biquad lowPassL;
    Biquad lowPassR;
    float feedbackL = 0.0f;
    float feedbackR = 0.0f;

private:
    const ChorusRenderer* renderer_ = &ChorusRenderer::fastest();
    ChorusScratch scratch_; // sized by setSampleRate
};

} // namespace Quavelle
