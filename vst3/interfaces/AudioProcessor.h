/*
 * Fixes the binary contract between a host and an audio processor; there is no logic here. The two
 * sides agree on speaker masks and a sample size, the host passes a ProcessSetup, and each process
 * call then receives one ProcessData that points at buffers, changes and events. Field order and
 * the order of virtual functions are part of the contract, so neither may be rearranged.
 */
#pragma once

#include "vst3/interfaces/Component.h"
#include "vst3/interfaces/ParameterChanges.h"

// The processing side of a component: bus arrangements, the processing set-up and the
// process call with everything it is handed.
namespace Quavelle::VST3 {

// A bus's channels, one bit per speaker.
using SpeakerArrangement = std::uint64_t;

namespace Speaker {
inline constexpr SpeakerArrangement kLeft = 1 << 0;
inline constexpr SpeakerArrangement kRight = 1 << 1;
// Mono is a speaker of its own, not the left one: its mask is 0x80000, while stereo is 1 | 2 = 3.
// The number of set bits is the channel count.
inline constexpr SpeakerArrangement kMono = 1 << 19;
} // namespace Speaker

namespace SpeakerArr {
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = Speaker::kMono;
inline constexpr SpeakerArrangement kStereo = Speaker::kLeft | Speaker::kRight;
} // namespace SpeakerArr

enum SymbolicSampleSizes : std::int32_t { kSample32 = 0, kSample64 };
enum ProcessModes : std::int32_t { kRealtime = 0, kPrefetch, kOffline };
enum ComponentFlags : std::uint32_t { kDistributable = 1 << 0, kSimpleModeSupported = 1 << 1 };

inline constexpr std::uint32_t kNoTail = 0;
// A marker, not a length: the largest 32-bit value stands for a tail that never ends.
inline constexpr std::uint32_t kInfiniteTail = 0xFFFFFFFF;

// Three 4-byte fields take 12 bytes, then 4 of padding align sampleRate at 16, which gives the 24
// asserted below.
struct ProcessSetup {
    std::int32_t processMode;
    std::int32_t symbolicSampleSize;
    std::int32_t maxSamplesPerBlock;
    double sampleRate;
};

struct AudioBusBuffers {
    std::int32_t numChannels;
    // A bit per channel whose samples are all 0.
    std::uint64_t silenceFlags;
    // symbolicSampleSize in ProcessData tells which member is valid: kSample32 the float pointers,
    // kSample64 the double ones.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

class IEventList;
struct ProcessContext;

// Five 4-byte fields and 4 bytes of padding make 24, and seven 8-byte pointers bring it to 80. The
// layout thus assumes a 64-bit build.
struct ProcessData {
    std::int32_t processMode;
    std::int32_t symbolicSampleSize;
    std::int32_t numSamples;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, std::int32_t inputCount,
                                       SpeakerArrangement* outputs,
                                       std::int32_t outputCount) noexcept = 0;
    virtual tresult getBusArrangement(BusDirection direction, std::int32_t index,
                                      SpeakerArrangement& arrangement) noexcept = 0;
    // The answer is a tresult, not a C++ boolean: kResultTrue is 0, so testing it as a condition
    // would read yes as no.
    virtual tresult canProcessSampleSize(std::int32_t symbolicSampleSize) noexcept = 0;
    virtual std::uint32_t getLatencySamples() noexcept = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) noexcept = 0;
    virtual tresult setProcessing(TBool state) noexcept = 0;
    virtual tresult process(ProcessData& data) noexcept = 0;
    virtual std::uint32_t getTailSamples() noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

protected:
    ~IAudioProcessor() = default;
};

// Which parts of the process context (tempo, transport ...) a processor reads.
class IProcessContextRequirements : public FUnknown {
public:
    virtual std::uint32_t getProcessContextRequirements() noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

protected:
    ~IProcessContextRequirements() = default;
};

static_assert(sizeof(ProcessSetup) == 24);
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(sizeof(ProcessData) == 80);

} // namespace Quavelle::VST3
