#pragma once

#include "dsp/Biquad.h"
#include "dsp/BypassFade.h"
#include "dsp/ChorusConstants.h"
#include "dsp/ChorusGlides.h"
#include "dsp/ChorusRenderer.h"
#include "dsp/ChorusScratch.h"
#include "dsp/ChorusVoice.h"

#include <array>

namespace Quavelle {

// The four-voice stereo chorus. Only setSampleRate allocates (when a delay buffer grows);
// updateParameters, clearState and the two processing calls are real-time safe.
// No operation may overlap another on the same engine.
//
// ChorusReference states the sample loop frame by frame; the renderers (ChorusRenderer) give
// its output by working on many frames at once. The words they use:
//   chunk    frames whose modulation (every voice's delay and pan gains) is computed ahead
//            together, at most 256; what is left of it serves the calls that follow for as
//            long as nothing the modulation depends on changes.
//   stretch  frames shorter than the smallest delay: a voice only reads samples written at
//            least its delay ago, so the taps of all of a stretch's frames can be read before
//            any of its inputs is written, and only the filters run frame by frame.
//   knot     every 16th frame of a chunk, where the fast renderers compute the pan gains and
//            the slow drift sines, with straight lines in between; a chunk is whole knots long.
//   anchor   every 256th frame from where the fast renderers' stepped sines last started,
//            where they take real sines again.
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

    // Silences delay buffers, phases, filter states and feedback; keeps every setting. The next
    // call takes the parameters at once, without gliding.
    void clearState();

    // Real-time: one block of frames. Outputs may alias the inputs. mix, spread and feedback
    // are read clamped to their ranges; they and the voices' depth and random glide to a new
    // value over kGlideSeconds, except on the first call after preparation or clearState. A
    // non-finite or absurd input sample is taken as 0, and a call that leaves the signal memory
    // non-finite or runaway clears it (SignalGuard.h). While bypassed, and once the crossfade
    // has reached it, the input goes to the outputs as it is (mono: to both).
    void processStereo(const float* inL, const float* inR, float* outL, float* outR, int frames);
    void process(const float* in, float* outL, float* outR, int frames);

    // For a host whose own bypass skipped the engine and reset it: the output crossfades from
    // the input to the processed signal and the delay input fades in from silence.
    void fadeIn() { fade.fadeIn(); }
    // Whether the bypass crossfade has reached the input, so a call only passes it on.
    bool passingInput() const { return fade.passingInput(); }

    // The implementation the two processing calls run; by default the fastest one for this
    // processor. Every renderer gives the output of ChorusReference.
    const ChorusRenderer& renderer() const { return *renderer_; }
    // Another renderer starts its own modulation rather than using what this one computed.
    void setRenderer(const ChorusRenderer& renderer) {
        if (&renderer != renderer_)
            scratch_.restart();
        renderer_ = &renderer;
    }

    // Parameters, written directly by the formats and kept as written.
    float rate = 1.0f;
    float depth = 0.5f;
    float random = 0.5f;
    float mix = 0.5f;
    float spread = 0.5f;
    float feedback = 0.0f;
    bool advanced = false; // stored only; processing is the same in both modes
    // The engine's bypass, with its crossfade (BypassFade.h).
    bool bypassed = false;

    std::array<ChorusVoice, kNumVoices> voices;
    Biquad highPassL;
    Biquad highPassR;
    Biquad lowPassL;
    Biquad lowPassR;
    float feedbackL = 0.0f;
    float feedbackR = 0.0f;

    ChorusGlides glides;
    BypassFade fade;

private:
    const ChorusRenderer* renderer_ = &ChorusRenderer::fastest();
    ChorusScratch scratch_; // sized by setSampleRate
};

// The signals around the filters, for kFilterRows.
enum class FilterSignal {
    kInputLeft,
    kInputRight,
    kWetLeft,
    kWetRight,
    kDryLeft,
    kDryRight,
    kFeedbackLeft,
    kFeedbackRight
};

// The engine's filters in the order the renderers keep them side by side (kNumFilters): what
// each filters and where its output goes. A filter that only stereo has stands idle in mono.
struct FilterRow {
    Biquad QuavelleDSP::*filter = nullptr;
    FilterSignal input = FilterSignal::kInputLeft;
    FilterSignal output = FilterSignal::kDryLeft;
    bool stereoOnly = false;
};

inline constexpr FilterRow kFilterRows[kNumFilters] = {
    {&QuavelleDSP::highPassL, FilterSignal::kInputLeft, FilterSignal::kDryLeft, false},
    {&QuavelleDSP::highPassR, FilterSignal::kInputRight, FilterSignal::kDryRight, true},
    {&QuavelleDSP::lowPassL, FilterSignal::kWetLeft, FilterSignal::kFeedbackLeft, false},
    {&QuavelleDSP::lowPassR, FilterSignal::kWetRight, FilterSignal::kFeedbackRight, false},
};

} // namespace Quavelle
