/*
 * Builds the whole signal in the constructor, so that read only copies from memory. The chord
 * table becomes a list of voices, one for each string, which are summed into left_ and right_;
 * then the end is faded and everything is scaled to the target peak. Scaling comes last because
 * the peak is known only after mixing and fading. position_ only moves forward, so the signal can
 * be read through once.
 */
#include "host/DemoSignal.h"

#include "host/PluckedString.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Quavelle::Host {

namespace {

struct Chord {
    double start = 0.0; // seconds
    std::array<double, 6> frequencies{};
    // How many of the frequencies are used; the rest is padding. It must be at least 2, as the pan
    // divides by strings - 1.
    std::size_t strings = 0;
};

// Open-position voicings, lowest string first.
constexpr std::array<Chord, 2> kChords = {{
    {0.0, {82.41, 123.47, 164.81, 196.00, 246.94, 329.63}, 6},
    {2.0, {130.81, 196.00, 261.63, 293.66, 329.63, 0.0}, 5},
}};
// Delay between neighbouring strings: the sixth starts 90 ms after the first.
constexpr double kStrumGapSeconds = 0.018;
constexpr double kRingSeconds = 4.0;
constexpr double kFadeSeconds = 0.2;
constexpr float kPeak = 0.5f;

struct Voice {
    PluckedString string;
    std::size_t startFrame = 0;
    std::size_t stopFrame = 0;
    float leftGain = 0.0f;
    float rightGain = 0.0f;
};

} // namespace

DemoSignal::DemoSignal() {
    const auto total = static_cast<std::size_t>(kSampleRate * kSeconds);
    left_.assign(total, 0.0f);
    right_.assign(total, 0.0f);

    std::vector<Voice> voices;
    for (std::size_t c = 0; c < kChords.size(); ++c) {
        const Chord& chord = kChords[c];
        // A chord is damped when the next one starts. The last one's stop frame equals the total
        // length, so the loop ends before damping it.
        const double next = c + 1 < kChords.size() ? kChords[c + 1].start : kSeconds;
        for (std::size_t s = 0; s < chord.strings; ++s) {
            const double pan = static_cast<double>(s) / static_cast<double>(chord.strings - 1);
            // The squares of cosine and sine add up to 1, so panning leaves a string's power
            // unchanged. The lowest string, at 22.5°, gets about 0.92 left and 0.38 right.
            const double angle = (0.25 + 0.5 * pan) * 1.5707963267948966; // 22.5° to 67.5°
            Voice voice{
                PluckedString(chord.frequencies[s], kSampleRate, kRingSeconds),
                static_cast<std::size_t>((chord.start + s * kStrumGapSeconds) * kSampleRate),
                static_cast<std::size_t>(next * kSampleRate), static_cast<float>(std::cos(angle)),
                static_cast<float>(std::sin(angle))};
            // Higher strings are plucked more softly, from 1.0 down to 0.6 for a sixth string. The
            // second argument differs for every voice: 1 to 6, then 1001 to 1005.
            voice.string.pluck(1.0f - 0.08f * static_cast<float>(s), 1000 * c + s + 1);
            voices.push_back(std::move(voice));
        }
    }

    for (Voice& voice : voices) {
        for (std::size_t frame = voice.startFrame; frame < total; ++frame) {
            if (frame == voice.stopFrame)
                voice.string.damp();
            const float sample = voice.string.next();
            left_[frame] += voice.leftGain * sample;
            right_[frame] += voice.rightGain * sample;
        }
    }

    const auto fadeFrames = static_cast<std::size_t>(kFadeSeconds * kSampleRate);
    // Runs backwards from the last frame, which gets gain 0, over 9600 frames.
    for (std::size_t i = 0; i < fadeFrames; ++i) {
        const float gain = static_cast<float>(i) / static_cast<float>(fadeFrames);
        left_[total - 1 - i] *= gain;
        right_[total - 1 - i] *= gain;
    }

    float peak = 0.0f;
    for (std::size_t i = 0; i < total; ++i)
        peak = std::max({peak, std::fabs(left_[i]), std::fabs(right_[i])});
    const float scale = kPeak / peak;
    for (std::size_t i = 0; i < total; ++i) {
        left_[i] *= scale;
        right_[i] *= scale;
    }
}

std::size_t DemoSignal::read(float* const* channelBuffers, std::size_t count) {
    // position_ never exceeds the size, so the unsigned subtraction cannot wrap; at the end n is
    // 0.
    const std::size_t n = std::min(count, left_.size() - position_);
    std::copy_n(left_.begin() + static_cast<std::ptrdiff_t>(position_), n, channelBuffers[0]);
    std::copy_n(right_.begin() + static_cast<std::ptrdiff_t>(position_), n, channelBuffers[1]);
    position_ += n;
    return n;
}

} // namespace Quavelle::Host
