#pragma once

#include "dsp/BypassFade.h"
#include "dsp/ChorusConstants.h"
#include "dsp/ChorusGlides.h"
#include "dsp/ChorusRenderer.h"
#include "dsp/ChorusScratch.h"
#include "dsp/ChorusState.h"

namespace Quavelle {

// The four-voice stereo chorus. Only setSampleRate allocates (when a delay buffer grows);
// updateParameters, clearState, state() and the two processing calls are real-time safe.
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
//   held     the signal state between calls: kept in the renderer's scratch, where its frames
//            work on it, until state() hands it back, so a call of a few frames pays for little
//            beyond them.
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
    // call; settings it finds in place leave the state held.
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
    // Inline: a call of one frame should not pay for a call on the way to its renderer.
    void processStereo(const float* inL, const float* inR, float* outL, float* outR, int frames) {
        renderer_->processStereo(*this, state_, scratch_, inL, inR, outL, outR, frames);
    }
    void process(const float* in, float* outL, float* outR, int frames) {
        renderer_->process(*this, state_, scratch_, in, outL, outR, frames);
    }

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
        if (&renderer != renderer_) {
            state();
            scratch_.restart();
        }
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

    ChorusGlides glides;
    BypassFade fade;

    // The voices, filters and feedback memory (ChorusState.h), brought up to date from the
    // renderer, which holds the signal state between processing calls; true until the next
    // call or operation. The non-const one also takes the state back from the renderer: the
    // next call reads it all afresh, so whatever is written there counts, and sets up its
    // filters and lines again: a cost for tests and tools, not for every block.
    ChorusState& state();
    const ChorusState& state() const;

private:
    const ChorusRenderer* renderer_ = &ChorusRenderer::fastest();
    // Brought up to date only when read, by the const state() too.
    mutable ChorusState state_;
    ChorusScratch scratch_; // sized by setSampleRate
};

} // namespace Quavelle
