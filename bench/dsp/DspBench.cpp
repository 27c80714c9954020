// Engine throughput per core: every renderer this processor runs (or the ones named with
// --target=NAME[,NAME...], e.g. --target=sse4) and the per-sample reference, at the block sizes
// hosts use (or --block=N[,N...]), on music-like input, silence, the silent tail after loud
// input with feedback 0.5 and music with every parameter at its extreme, at 48 and 44.1 kHz.
// Ends with a table of the medians in ns per frame and the speed-up over the reference.
// --help lists the targets.
//
//   taskset -c 3 build/bench/dsp/dsp_bench --benchmark_repetitions=7
#include "dsp/ChorusReference.h"
#include "dsp/ChorusRenderer.h"
#include "dsp/CpuFeatures.h"
#include "dsp/QuavelleDSP.h"
#include "tests/support/TestSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Quavelle::ChorusReference;
using Quavelle::ChorusRenderer;
using Quavelle::QuavelleDSP;

constexpr int kDefaultBlocks[] = {1, 4, 16, 32, 128, 512, 2048};
constexpr int kReferenceBlock = 512; // the per-sample loop does not care
// The first rate is the main one. All inputs run at it, while the second is used for music alone.
constexpr double kRates[] = {48000.0, 44100.0};
// Long enough that the delay lines see varied material, short enough to stay in cache.
constexpr int kMaterialFrames = 32768;

// A row of engine settings plus the kind of signal. engineRun sets just these four parameters, so
// the rest stay as the engine's constructor leaves them.
struct Input {
    const char* name;
    float rate;
    float depth;
    float random;
    float feedback;
    bool music;      // else silence
    bool silentTail; // silence after a second of loud input
};

constexpr Input kInputs[] = {
    {"music", 1.0f, 0.5f, 0.5f, 0.0f, true, false},
    {"zeros", 1.0f, 0.5f, 0.5f, 0.0f, false, false},
    {"silent-tail", 1.0f, 0.5f, 0.5f, 0.5f, false, true},
    {"extremes", 10.0f, 1.0f, 1.0f, 0.5f, true, false},
};

// Long enough for two blocks of the largest size.
int materialFrames(int block) {
    return std::max(kMaterialFrames, 2 * block);
}

std::vector<float> musicLike(int channel, double sampleRate, int frames) {
    return Quavelle::Test::partialsWithNoise(static_cast<std::size_t>(frames),
                                             {{0.3, (196.0 + channel) / sampleRate},
                                              {0.2, 587.3 / sampleRate},
                                              {0.1, 2349.0 / sampleRate}},
                                             0.01, 12345u + static_cast<std::uint32_t>(channel));
}

// How a benchmark processes: through the engine with a chosen renderer, or the reference.
struct Path {
    // Becomes the first part of the case name, which is the key for results, so no two paths may
    // share it.
    std::string name;
    // Not owned; the renderer has to outlive the benchmark runs.
    const ChorusRenderer* renderer; // null: ChorusReference
};

// The path only decides between the reference and the engine here. Which renderer the engine uses
// was settled by setRenderer in engineRun. Mono ignores inR but still writes both outputs.
void runBlock(QuavelleDSP& dsp, const Path& path, bool stereo, const float* inL, const float* inR,
              float* outL, float* outR, int frames) {
    if (path.renderer == nullptr) {
        if (stereo)
            ChorusReference::processStereo(dsp, inL, inR, outL, outR, frames);
        else
            ChorusReference::process(dsp, inL, outL, outR, frames);
    } else if (stereo) {
        dsp.processStereo(inL, inR, outL, outR, frames);
    } else {
        dsp.process(inL, outL, outR, frames);
    }
}

struct Case {
    Path path;
    Input input;
    double sampleRate;
    int block;
    bool stereo;
};

void engineRun(benchmark::State& state, Case c) {
    QuavelleDSP dsp;
    dsp.rate = c.input.rate;
    dsp.depth = c.input.depth;
    dsp.random = c.input.random;
    dsp.feedback = c.input.feedback;
    dsp.setSampleRate(c.sampleRate);
    dsp.clearState();
    if (c.path.renderer != nullptr)
        dsp.setRenderer(*c.path.renderer);

    const int material = materialFrames(c.block);
    const std::vector<float> musicL = musicLike(0, c.sampleRate, material);
    const std::vector<float> musicR = musicLike(1, c.sampleRate, material);
    const std::vector<float> silence(static_cast<std::size_t>(material), 0.0f);
    std::vector<float> outL(static_cast<std::size_t>(c.block));
    std::vector<float> outR(static_cast<std::size_t>(c.block));
    if (c.input.silentTail) {
        // A second of loud input, then twenty of silence: by then the feedback loop and the
        // filters have settled into their smallest values, subnormal ones, and stay there.
        const int loud = static_cast<int>(c.sampleRate);
        for (int i = 0; i + c.block <= loud; i += c.block)
            runBlock(dsp, c.path, c.stereo, musicL.data() + i % (material - c.block),
                     musicR.data() + i % (material - c.block), outL.data(), outR.data(), c.block);
        for (int i = 0; i < 20 * loud; i += c.block)
            runBlock(dsp, c.path, c.stereo, silence.data(), silence.data(), outL.data(),
                     outR.data(), c.block);
    }
    const std::vector<float>& inL = c.input.music ? musicL : silence;
    const std::vector<float>& inR = c.input.music ? musicR : silence;

    int offset = 0;
    for (auto _ : state) {
        runBlock(dsp, c.path, c.stereo, inL.data() + offset, inR.data() + offset, outL.data(),
                 outR.data(), c.block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
        offset += c.block;
        if (offset + c.block > material)
            offset = 0;
    }
    const double frames = static_cast<double>(state.iterations()) * c.block;
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// Builds the key that ties a measurement to its case, for example
// "portable/stereo/music/48000/512". Registration and the reporter both call it, so the format can
// change here alone, provided every field that tells cases apart stays in.
std::string caseName(const Case& c) {
    std::ostringstream s;
    s << c.path.name << '/' << (c.stereo ? "stereo" : "mono") << '/' << c.input.name << '/'
      << static_cast<int>(c.sampleRate) << '/' << c.block;
    return s.str();
}

// A case's name without its block size: a row of the summary.
std::string rowName(const Case& c) {
    const std::string name = caseName(c);
    return name.substr(0, name.rfind('/'));
}

// Every renderer unless --target=NAME[,NAME...] names some; the reference always.
std::vector<Path> paths(const std::vector<std::string>& wanted) {
    std::vector<Path> list;
    const auto chosen = [&](const std::string& name) {
        return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
    };
    for (const ChorusRenderer& r : ChorusRenderer::all())
        if (chosen(r.name))
            list.push_back({r.name, &r});
    list.push_back({"reference", nullptr});
    return list;
}

std::vector<Case> cases(const std::vector<Path>& list, const std::vector<int>& blocks) {
    std::vector<Case> all;
    for (const Path& path : list)
        for (const Input& input : kInputs)
            for (double rate : kRates) {
                // 44.1 kHz against 48 on music alone.
                if (rate != kRates[0] && std::strcmp(input.name, "music") != 0)
                    continue;
                if (path.renderer == nullptr) {
                    all.push_back({path, input, rate, kReferenceBlock, true});
                    continue;
                }
                for (int block : blocks)
                    all.push_back({path, input, rate, block, true});
            }
    for (const Path& path : list)
        all.push_back({path, kInputs[0], kRates[0], kReferenceBlock, false});
    return all;
}

// Collects ns/frame per case (the median of the repetitions, or the one run) and prints the
// table once all have finished.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(std::vector<Case> all)
        : ConsoleReporter(OO_Tabular), cases_(std::move(all)) {}

    // The library calls this as results arrive. With repetitions, a case yields single runs and
    // aggregates such as mean and deviation; only single runs and the median are kept.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration)
                continue;
            // The function name is the registered name alone. The full benchmark name also carries
            // a suffix for the minimum time and would match no case.
            const std::string name = run.run_name.function_name;
            const Case* c = find(name);
            if (c == nullptr)
                continue;
            // The adjusted time covers one iteration, which is one block: 2048 ns at 512 frames
            // gives 4 ns per frame.
            const double ns = run.GetAdjustedCPUTime() / c->block; // the time unit is ns
            // A median always replaces what is stored, and a single run does so only while the
            // case has no median. Without repetitions the lone run therefore stands.
            if (median || medians_.count(name) == 0)
                nsPerFrame_[name] = ns;
            if (median)
                medians_.insert(name);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nns per frame, one core, median of the repetitions; speed-up over the "
                    "per-sample reference on the same input and rate, at the largest block size. "
                    "Fastest: %s\n",
                    ChorusRenderer::fastest().name);
        std::printf("%-20s %-12s %6s", "renderer", "input", "kHz");
        // A column for each block size anything ran at: those asked for, and the reference's.
        std::set<int> columns;
        for (const Case& c : cases_)
            if (nsPerFrame_.count(caseName(c)) != 0)
                columns.insert(c.block);
        for (int block : columns)
            std::printf(" %8d", block);
        std::printf(" %9s\n", "speed-up");
        // A row for each renderer, input and rate that ran at any block size, in the cases'
        // order; a cell for each block size it ran at.
        std::set<std::string> shown;
        for (const Case& c : cases_) {
            if (nsPerFrame_.count(caseName(c)) == 0 || !shown.insert(rowName(c)).second)
                continue;
            std::printf("%-20s %-12s %6.1f", c.path.name.c_str(),
                        (std::string(c.input.name) + (c.stereo ? "" : " mono")).c_str(),
                        c.sampleRate / 1000.0);
            double largest = 0.0; // ns per frame at the largest block size it ran at
            for (int block : columns) {
                Case sized = c;
                sized.block = block;
                const auto it = nsPerFrame_.find(caseName(sized));
                if (it == nsPerFrame_.end()) {
                    std::printf(" %8s", "");
                    continue;
                }
                std::printf(" %8.2f", it->second);
                largest = it->second;
            }
            Case reference = c;
            reference.path = {"reference", nullptr};
            reference.block = kReferenceBlock;
            const auto ref = nsPerFrame_.find(caseName(reference));
            if (ref != nsPerFrame_.end() && largest > 0.0)
                std::printf(" %8.1fx", ref->second / largest);
            std::printf("\n");
        }
    }

private:
    // The pointer refers into cases_, which does not change after construction. Null means the
    // name belongs to no case.
    const Case* find(const std::string& name) const {
        for (const Case& c : cases_)
            if (caseName(c) == name)
                return &c;
        return nullptr;
    }

    std::vector<Case> cases_;
    std::map<std::string, double> nsPerFrame_;
    // Names whose stored value is already a median.
    std::set<std::string> medians_;
};

// Takes --NAME=A,B,... out of the arguments, or leaves them and gives an empty list.
std::vector<std::string> takeList(int& argc, char** argv, const std::string& name) {
    std::vector<std::string> values;
    const std::string flag = "--" + name + "=";
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i > 0 && arg.rfind(flag, 0) == 0) {
            std::istringstream list(arg.substr(flag.size()));
            for (std::string value; std::getline(list, value, ',');)
                values.push_back(value);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return values;
}

bool wantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

void printUsage() {
    std::printf("dsp_bench [--target=NAME[,NAME...]] [--block=N[,N...]] [benchmark options]\n"
                "  --target  renderers by name; this build's, best first (each with its exact\n"
                "            sibling NAME-exact):");
    for (const ChorusRenderer::Target& t : ChorusRenderer::targets())
        std::printf(" %s%s", t.name,
                    Quavelle::CpuFeatures::here().hasAll(t.needs) ? ""
                                                                  : " (not on this processor)");
    std::printf("\n  --block   frames a call, any number from 1 (default:");
    for (int block : kDefaultBlocks)
        std::printf(" %d", block);
    std::printf(")\n\n");
}

} // namespace

int main(int argc, char** argv) {
    if (wantsHelp(argc, argv))
        printUsage();
    const std::vector<std::string> targets = takeList(argc, argv, "target");
    std::vector<int> blocks;
    for (const std::string& text : takeList(argc, argv, "block")) {
        char* end = nullptr;
        const long block = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str() || *end != '\0' || block < 1 || block > (1 << 20)) {
            std::fprintf(stderr, "dsp_bench: --block takes frames from 1 to %d, not '%s'\n",
                         1 << 20, text.c_str());
            return 2;
        }
        blocks.push_back(static_cast<int>(block));
    }
    if (blocks.empty())
        blocks.assign(std::begin(kDefaultBlocks), std::end(kDefaultBlocks));
    for (const std::string& name : targets) {
        bool known = false;
        for (const ChorusRenderer& r : ChorusRenderer::all())
            known = known || name == r.name;
        if (!known) {
            std::fprintf(stderr, "dsp_bench: no renderer '%s' here; --help lists them\n",
                         name.c_str());
            return 2;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::vector<Case> all = cases(paths(targets), blocks);
    for (const Case& c : all)
        benchmark::RegisterBenchmark(caseName(c).c_str(), engineRun, c)->MinTime(0.05);
    SummaryReporter reporter(all);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
