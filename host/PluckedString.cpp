#include "host/PluckedString.h"

#include "host/Dither.h"

#include <cmath>

namespace Quavelle::Host {

namespace {

constexpr float kDampedPassGain = 0.85f;
constexpr float kPluckSoftening = 0.3f; // one-pole low-pass coefficient on the burst

} // namespace

PluckedString::PluckedString(double frequency, double sampleRate, double ringSeconds) {
    // The averaging filter delays by half a sample; the loop and the allpass make up the rest.
    const double period = sampleRate / frequency;
    double whole = std::floor(period - 0.5);
    double fraction = period - 0.5 - whole;
    if (fraction < 0.1) { // keeps the allpass coefficient well inside its stable range
        whole -= 1.0;
        fraction += 1.0;
    }
    loop_.assign(static_cast<std::size_t>(whole), 0.0f);
    allpassCoefficient_ = static_cast<float>((1.0 - fraction) / (1.0 + fraction));
    // 60 dB of decay over ringSeconds, spread over the passes through the loop.
    passGain_ = static_cast<float>(std::pow(10.0, -3.0 * period / (sampleRate * ringSeconds)));
}

void PluckedString::pluck(float amplitude, std::uint64_t seed) {
    Dither noise(seed);
    float smoothed = 0.0f;
    double sum = 0.0;
    for (float& sample : loop_) {
        smoothed += kPluckSoftening * (static_cast<float>(noise.next()) - smoothed);
        sample = amplitude * smoothed;
        sum += sample;
    }
    const float mean = static_cast<float>(sum / static_cast<double>(loop_.size()));
    for (float& sample : loop_)
        sample -= mean;
    previousOutput_ = allpassInput_ = allpassOutput_ = 0.0f;
}

void PluckedString::damp() {
    passGain_ = kDampedPassGain;
}

float PluckedString::next() {
    const float out = loop_[position_];
    const float averaged = passGain_ * 0.5f * (out + previousOutput_);
    previousOutput_ = out;
    const float tuned =
        allpassCoefficient_ * averaged + allpassInput_ - allpassCoefficient_ * allpassOutput_;
    allpassInput_ = averaged;
    allpassOutput_ = tuned;
    loop_[position_] = tuned;
    position_ = position_ + 1 == loop_.size() ? 0 : position_ + 1;
    return out;
}

} // namespace Quavelle::Host
