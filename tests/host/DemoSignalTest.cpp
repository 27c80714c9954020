#include "host/DemoSignal.h"

#include "host/PluckedString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quavelle::Host {
namespace {

std::vector<std::vector<float>> readAll(AudioSource& source, std::size_t slice) {
    std::vector<std::vector<float>> channels(2, std::vector<float>(source.frames()));
    std::size_t done = 0;
    while (true) {
        float* buffers[2] = {channels[0].data() + done, channels[1].data() + done};
        const std::size_t got = source.read(buffers, std::min(slice, channels[0].size() - done));
        if (got == 0)
            break;
        done += got;
    }
    EXPECT_EQ(done, channels[0].size());
    return channels;
}

TEST(DemoSignal, IsFourSecondsOfStereoAt48kHzPeakingAtHalfScale) {
    DemoSignal demo;
    EXPECT_EQ(demo.channels(), 2);
    EXPECT_EQ(demo.sampleRate(), 48000.0);
    EXPECT_EQ(demo.frames(), 192000);
    const auto channels = readAll(demo, 512);
    float peak = 0.0f;
    for (const auto& channel : channels) {
        double energy = 0.0;
        for (float sample : channel) {
            peak = std::max(peak, std::fabs(sample));
            energy += double(sample) * sample;
        }
        EXPECT_GT(energy / channel.size(), 1e-4)
            << "a channel is nearly silent (below -40 dBFS RMS)";
        EXPECT_EQ(channel.back(), 0.0f) << "the ending is faded out";
    }
    // Normalised by one multiplication: the peak lands within a rounding of 0.5.
    EXPECT_NEAR(peak, 0.5f, 1e-6f);
}

TEST(DemoSignal, IsTheSameEveryTimeWhateverTheSliceSize) {
    DemoSignal first;
    DemoSignal second;
    EXPECT_EQ(readAll(first, 512), readAll(second, 137));
}

// The period, found as the lag of the strongest autocorrelation near the expected one, refined
// by a parabola through its neighbours.
double measuredPeriod(double frequency, double sampleRate) {
    PluckedString string(frequency, sampleRate, 3.0);
    string.pluck(1.0f, 7);
    std::vector<float> samples(8192);
    for (float& s : samples)
        s = string.next();
    const double expected = sampleRate / frequency;
    auto correlation = [&](int lag) {
        double sum = 0.0;
        for (std::size_t i = 2048; i + lag < samples.size(); ++i)
            sum += double(samples[i]) * samples[i + lag];
        return sum;
    };
    int best = 0;
    for (int lag = int(expected * 0.9); lag <= int(expected * 1.1) + 1; ++lag)
        if (best == 0 || correlation(lag) > correlation(best))
            best = lag;
    const double left = correlation(best - 1), centre = correlation(best),
                 right = correlation(best + 1);
    return best + 0.5 * (left - right) / (left - 2.0 * centre + right);
}

// The allpass makes up the fractional period; a tenth of a sample at these periods is under
// 1.3 cents, well inside what a listener hears as in tune.
TEST(PluckedString, IsInTune) {
    for (double frequency : {82.41, 196.0, 329.63}) {
        EXPECT_NEAR(measuredPeriod(frequency, 48000.0), 48000.0 / frequency, 0.1)
            << frequency << " Hz";
    }
}

} // namespace
} // namespace Quavelle::Host
