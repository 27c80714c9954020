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
    loop.assign(static_cast<std::size_t>(whole), 0.0f);
    allpassCoefficient = static_cast<float>((1.0 - fraction) / (1.0 + fraction));
    // 60 dB of decay over ringSeconds, spread over the passes through the loop.
    passGain = static_cast<float>(std::pow(10.0, -3.0 * period / (sampleRate * ringSeconds)));
}

void PluckedString::pluck(float amplitude, std::uint64_t seed) {
    Dither noise(seed);
    float smoothed = 0.0f;
    double sum = 0.0;
    for (float& sample : loop) {
        smoothed += kPluckSoftening * (static_cast<float>(noise.next()) - smoothed);
        sample = amplitude * smoothed;
        sum += sample;
    }
    const float mean = static_cast<float>(sum / static_cast<double>(loop.size()));
    for (float& sample : loop)
        sample -= mean;
    previousOutput = allpassInput = allpassOutput = 0.0f;
}

void PluckedString::damp() {
    passGain = kDampedPassGain;
}

float PluckedString::next() {
    const float out = loop[position];
    const float averaged = passGain * 0.5f * (out + previousOutput);
    previousOutput = out;
    const float tuned =
        allpassCoefficient * averaged + allpassInput - allpassCoefficient * allpassOutput;
    allpassInput = averaged;
    allpassOutput = tuned;
    loop[position] = tuned;
    position = position + 1 == loop.size() ? 0 : position + 1;
    return out;
}

} // namespace Quavelle::Host
