// Engine throughput at 48 kHz in 512-frame blocks, per core.
#include "dsp/QuavelleDSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Quavelle::QuavelleDSP;

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
// Long enough that the delay lines see varied material, short enough to stay in cache.
constexpr int kMaterialFrames = 64 * kBlock;

struct Setting {
    float rate;
    float depth;
    float random;
    float feedback;
};

constexpr Setting kDefaults{1.0f, 0.5f, 0.5f, 0.0f};
constexpr Setting kExtremes{10.0f, 1.0f, 1.0f, 0.5f};

std::vector<float> musicLike(int channel) {
    std::vector<float> out(kMaterialFrames);
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(channel);
    for (int i = 0; i < kMaterialFrames; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = static_cast<double>(state >> 8) * 0x1p-24 - 0.5;
        const double t = i / kSampleRate;
        out[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * (196.0 + channel) * t) +
                                    0.2 * std::sin(2 * M_PI * 587.3 * t) +
                                    0.1 * std::sin(2 * M_PI * 2349.0 * t) + 0.02 * noise);
    }
    return out;
}

QuavelleDSP preparedEngine(const Setting& s) {
    QuavelleDSP dsp;
    dsp.rate = s.rate;
    dsp.depth = s.depth;
    dsp.random = s.random;
    dsp.feedback = s.feedback;
    dsp.setSampleRate(kSampleRate);
    dsp.clearState();
    return dsp;
}

// Rates are per CPU second, so per core.
void setCounters(benchmark::State& state) {
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["xRealTime"] =
        benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
}

void stereo(benchmark::State& state, Setting setting) {
    QuavelleDSP dsp = preparedEngine(setting);
    const std::vector<float> inL = musicLike(0);
    const std::vector<float> inR = musicLike(1);
    std::vector<float> outL(kBlock);
    std::vector<float> outR(kBlock);
    int offset = 0;
    for (auto _ : state) {
        dsp.processStereo(inL.data() + offset, inR.data() + offset, outL.data(), outR.data(), kBlock);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        offset = (offset + kBlock) % kMaterialFrames;
    }
    setCounters(state);
}

void mono(benchmark::State& state, Setting setting) {
    QuavelleDSP dsp = preparedEngine(setting);
    const std::vector<float> in = musicLike(0);
    std::vector<float> outL(kBlock);
    std::vector<float> outR(kBlock);
    int offset = 0;
    for (auto _ : state) {
        dsp.process(in.data() + offset, outL.data(), outR.data(), kBlock);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        offset = (offset + kBlock) % kMaterialFrames;
    }
    setCounters(state);
}

BENCHMARK_CAPTURE(stereo, defaults, kDefaults);
BENCHMARK_CAPTURE(stereo, extremes, kExtremes);
BENCHMARK_CAPTURE(mono, defaults, kDefaults);
BENCHMARK_CAPTURE(mono, extremes, kExtremes);

// Prints the per-frame figures of every run once all have finished, in plain units.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                rows_.push_back({run.benchmark_name(), nsPerFrame(run)});
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %10s %12s\n", "per core, 48 kHz", "ns/frame", "x real time");
        for (const Row& row : rows_)
            std::printf("%-24s %10.2f %12.1f\n", row.name.c_str(), row.nsPerFrame,
                        1e9 / row.nsPerFrame / kSampleRate);
    }

private:
    struct Row {
        std::string name;
        double nsPerFrame;
    };

    static double nsPerFrame(const Run& run) {
        return run.cpu_accumulated_time * 1e9 / (static_cast<double>(run.iterations) * kBlock);
    }

    std::vector<Row> rows_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
