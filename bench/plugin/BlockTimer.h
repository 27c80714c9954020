#pragma once

#include "bench/plugin/Cell.h"
#include "bench/plugin/MusicInput.h"
#include "bench/plugin/PortBuffers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace Quavelle::Bench {

// How long one reading of the steady clock takes, in nanoseconds (the median of many readings
// back to back): what a timed call measures besides the call itself.
double clockReadingNs();

// The one measuring loop every plug-in is timed by, whatever its format. Before each call it
// feeds the next block of music into the input buffers and lets `prepare` do what else a host
// does between calls (reset an event buffer); only `run(frames)`, the plug-in's own run
// function, is inside the timed region, and the clock's own reading is taken off each call.
// A warm-up first brings the plug-in's code and state into the caches and checks that it
// sounds: ns per frame, or std::runtime_error when the output is silent or not finite.
template <class Prepare, class Run>
double nsPerFrame(PortBuffers& ports, const MusicInput& music, Cell cell, Prepare prepare,
                  Run run) {
    using Clock = std::chrono::steady_clock;
    constexpr std::uint64_t kWarmUpFrames = 8192;
    constexpr float kAudible = 1e-3f;

    float peak = 0.0f;
    const std::uint64_t warmUpCalls = std::max<std::uint64_t>(16, kWarmUpFrames / cell.block);
    for (std::uint64_t i = 0; i < warmUpCalls; ++i) {
        ports.feed(music, cell.block);
        prepare();
        run(cell.block);
        const float callPeak = ports.outputPeak(cell.block);
        if (std::isnan(callPeak))
            throw std::runtime_error("its output is not finite");
        peak = std::max(peak, callPeak);
    }
    if (peak < kAudible)
        throw std::runtime_error("its output is silent");

    const double clockNs = clockReadingNs();
    const std::uint64_t calls = cell.frames / cell.block;
    Clock::duration busy{};
    for (std::uint64_t i = 0; i < calls; ++i) {
        ports.feed(music, cell.block);
        prepare();
        const Clock::time_point start = Clock::now();
        run(cell.block);
        busy += Clock::now() - start;
    }
    const double ns = std::chrono::duration<double, std::nano>(busy).count() -
                      static_cast<double>(calls) * clockNs;
    return ns / static_cast<double>(calls * cell.block);
}

} // namespace Quavelle::Bench
