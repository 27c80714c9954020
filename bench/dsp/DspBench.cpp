// Engine throughput at 48 kHz in 512-frame blocks, per core: the fast path the engine runs,
// the other block renderers, and the per-sample reference, on music-like input and on the
// silent tail after loud input with feedback at 0.5.
#include "dsp/ChorusReference.h"
#include "dsp/ChorusRenderer.h"
#include "dsp/QuavelleDSP.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Quavelle::ChorusReference;
using Quavelle::ChorusRenderer;
using Quavelle::QuavelleDSP;

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
// Long enough that the delay lines see varied material, short enough to stay in cache.
constexpr int kMaterialFrames = 64 * kBlock;

struct Setting {
    const char* name;
    float rate;
    float depth;
    float random;
    float feedback;
    bool silentTail;
};

constexpr Setting kSettings[] = {
    {"defaults", 1.0f, 0.5f, 0.5f, 0.0f, false},
    {"extremes", 10.0f, 1.0f, 1.0f, 0.5f, false},
    {"silent-tail", 1.0f, 0.5f, 0.5f, 0.5f, true},
};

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

// How a benchmark processes: through the engine with a chosen renderer, or the reference.
struct Path {
    const char* name;
    const ChorusRenderer* renderer; // null: ChorusReference
};

void runBlock(QuavelleDSP& dsp, const Path& path, bool stereo, const float* inL, const float* inR,
              float* outL, float* outR) {
    if (path.renderer == nullptr) {
        if (stereo)
            ChorusReference::processStereo(dsp, inL, inR, outL, outR, kBlock);
        else
            ChorusReference::process(dsp, inL, outL, outR, kBlock);
    } else if (stereo) {
        dsp.processStereo(inL, inR, outL, outR, kBlock);
    } else {
        dsp.process(inL, outL, outR, kBlock);
    }
}

void engineRun(benchmark::State& state, Path path, bool stereo, Setting setting) {
    QuavelleDSP dsp;
    dsp.rate = setting.rate;
    dsp.depth = setting.depth;
    dsp.random = setting.random;
    dsp.feedback = setting.feedback;
    dsp.setSampleRate(kSampleRate);
    dsp.clearState();
    if (path.renderer != nullptr)
        dsp.setRenderer(*path.renderer);

    const std::vector<float> musicL = musicLike(0);
    const std::vector<float> musicR = musicLike(1);
    const std::vector<float> silence(kMaterialFrames, 0.0f);
    std::vector<float> outL(kBlock);
    std::vector<float> outR(kBlock);
    if (setting.silentTail) {
        // A second of loud input, then twenty of silence: by then the feedback loop and the
        // filters have settled into their smallest values, subnormal ones, and stay there.
        for (int i = 0; i < kMaterialFrames / kBlock; ++i)
            runBlock(dsp, path, stereo, musicL.data() + i * kBlock, musicR.data() + i * kBlock,
                     outL.data(), outR.data());
        for (int i = 0; i < 20 * static_cast<int>(kSampleRate) / kBlock; ++i)
            runBlock(dsp, path, stereo, silence.data(), silence.data(), outL.data(), outR.data());
    }
    const std::vector<float>& inL = setting.silentTail ? silence : musicL;
    const std::vector<float>& inR = setting.silentTail ? silence : musicR;

    int offset = 0;
    for (auto _ : state) {
        runBlock(dsp, path, stereo, inL.data() + offset, inR.data() + offset, outL.data(),
                 outR.data());
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
        offset = (offset + kBlock) % kMaterialFrames;
    }
    // Rates are per CPU second, so per core.
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["xRealTime"] =
        benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
}

std::vector<Path> paths() {
    std::vector<Path> list{{"fast", &ChorusRenderer::fastest()},
                           {"portable", &ChorusRenderer::portable()}};
    for (const ChorusRenderer& r : ChorusRenderer::vectorRenderers())
        list.push_back({r.name, &r});
    list.push_back({"reference", nullptr});
    return list;
}

void registerAll() {
    for (const Path& path : paths())
        for (bool stereo : {true, false})
            for (const Setting& setting : kSettings) {
                const std::string name =
                    std::string(path.name) + "/" + (stereo ? "stereo/" : "mono/") + setting.name;
                benchmark::RegisterBenchmark(name.c_str(), engineRun, path, stereo, setting);
            }
}

// Collects ns/frame per run (the fastest of any repetitions, the least disturbed by other
// load) and prints the fast path against the reference once all have finished.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double ns =
                run.cpu_accumulated_time * 1e9 / (static_cast<double>(run.iterations) * kBlock);
            const std::string name = run.run_name.function_name;
            auto [it, added] = nsPerFrame_.emplace(name, ns);
            if (!added)
                it->second = std::min(it->second, ns);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nPer core, 48 kHz, 512-frame blocks; fast path: %s\n",
                    ChorusRenderer::fastest().name);
        std::printf("%-20s %12s %10s %12s %10s %8s\n", "", "fast ns/fr", "x realtime", "ref ns/fr",
                    "x realtime", "speedup");
        for (bool stereo : {true, false})
            for (const Setting& setting : kSettings) {
                const std::string row = std::string(stereo ? "stereo/" : "mono/") + setting.name;
                const auto fast = nsPerFrame_.find("fast/" + row);
                const auto ref = nsPerFrame_.find("reference/" + row);
                if (fast == nsPerFrame_.end() || ref == nsPerFrame_.end())
                    continue;
                std::printf("%-20s %12.2f %10.0f %12.2f %10.0f %7.1fx\n", row.c_str(), fast->second,
                            realTime(fast->second), ref->second, realTime(ref->second),
                            ref->second / fast->second);
            }
    }

private:
    static double realTime(double nsPerFrame) { return 1e9 / nsPerFrame / kSampleRate; }

    std::map<std::string, double> nsPerFrame_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
