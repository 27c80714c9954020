#pragma once

#include "dsp/ChorusConstants.h"
#include "dsp/QuavelleDSP.h"

#include <bit>
#include <cstdint>

namespace Quavelle {

// What every processing call does before and after its frames, whichever path renders them:
// the bypass fade follows the engine's bypassed flag and the glides its parameters.
struct ChorusCall {
    // False when the engine only passes its input on through the whole call; it then stands
    // still, glides and all. followVoices: the state, and with it the voices' depth and random,
    // may have been written since the last call (ChorusScratch::holdsState).
    static bool begin(QuavelleDSP& dsp, const ChorusState& state, bool followVoices) {
        BypassFade& fade = dsp.fade;
        const float level = dsp.bypassed ? 0.0f : 1.0f;
        if (fade.settle) {
            fade.settle = false;
            fade.level.jumpTo(level);
        } else if (level != fade.level.to) {
            // Back from the input, the engine, which stood still, starts again from silence.
            if (level == 1.0f && fade.level.current() == 0.0f) {
                dsp.clearState();
                fade.fadeIn();
            }
            fade.level.glideTo(level);
        }
        if (fade.passingInput())
            return false;
        followParameters(dsp, state, followVoices);
        return true;
    }

    static void end(QuavelleDSP& dsp, int frames) {
        dsp.glides.advance(frames);
        if (dsp.fade.level.moving() || dsp.fade.resume.moving())
            dsp.fade.advance(frames);
    }

    // The input as the output, mono to both sides. Frame by frame, both inputs read before
    // either output is written, so any output may be any input's buffer.
    static void passInput(const float* inL, const float* inR, float* outL, float* outR,
                          int frames) {
        for (int i = 0; i < frames; ++i) {
            const float left = inL[i];
            const float right = inR[i];
            outL[i] = left;
            outR[i] = right;
        }
    }

private:
    // The fields compared one by one, as they are written: gathered into a record first, they
    // would make the comparison wait for the record's stores. The voices' fields change only
    // with the state.
    static void followParameters(QuavelleDSP& dsp, const ChorusState& state, bool followVoices) {
        ChorusGlides& g = dsp.glides;
        const auto differ = [](float a, float b) {
            return std::bit_cast<std::uint32_t>(a) ^ std::bit_cast<std::uint32_t>(b);
        };
        std::uint32_t changed = differ(dsp.mix, g.seen[0]) | differ(dsp.spread, g.seen[1]) |
                                differ(dsp.feedback, g.seen[2]);
        if (followVoices)
            for (int v = 0; v < kNumVoices; ++v)
                changed |= differ(state.voices[v].depth, g.seen[3 + 2 * v]) |
                           differ(state.voices[v].random, g.seen[4 + 2 * v]);
        if (changed != 0 || g.settle)
            followChanges(dsp, state);
    }

    // Out of line: the calls that find nothing changed need none of it.
    [[gnu::noinline]] static void followChanges(QuavelleDSP& dsp, const ChorusState& state) {
        ChorusGlides& g = dsp.glides;
        decltype(g.seen) fields;
        fields[0] = dsp.mix;
        fields[1] = dsp.spread;
        fields[2] = dsp.feedback;
        for (int v = 0; v < kNumVoices; ++v) {
            fields[3 + 2 * v] = state.voices[v].depth;
            fields[4 + 2 * v] = state.voices[v].random;
        }
        g.seen = fields;
        const auto follow = [&g](Glide& glide, float target) {
            if (g.settle) {
                glide.jumpTo(target);
                return true;
            }
            const bool changed = glide.glideTo(target);
            g.moving = g.moving || changed;
            return changed;
        };
        follow(g.mix, kMixRange.clamp(dsp.mix));
        follow(g.spread, kSpreadRange.clamp(dsp.spread));
        follow(g.feedback, kFeedbackRange.clamp(dsp.feedback));
        bool voicesChanged = false;
        for (int v = 0; v < kNumVoices; ++v) {
            voicesChanged |= follow(g.depth[v], state.voices[v].depth);
            voicesChanged |= follow(g.random[v], state.voices[v].random);
        }
        if (voicesChanged)
            ++g.version;
        g.settle = false;
    }
};

} // namespace Quavelle
