#pragma once

#include "formats/PluginCore.h"
#include "vst3/RefCounted.h"
#include "vst3/interfaces/AudioProcessor.h"

#include <atomic>
#include <memory>

namespace Quavelle::VST3 {

// The component of either plug-in: the shared core behind the format's component and audio
// processor. Its buses are one input (the variant's channels) and one stereo output; values
// come only through the parameter queues of the process calls (from the controller, by way of
// the host) and the state. A call at the wrong time answers kNotInitialized (before
// initialize; process or setProcessing while not active) or kResultFalse (the set-up or the
// arrangement while active, initialize or activation twice), bad arguments kInvalidArgument.
//
// Threads: process on the audio thread, the rest on the host's UI thread, as the format has it.
class VST3Processor final : public IComponent,
                            public IAudioProcessor,
                            public IProcessContextRequirements,
                            public RefCounted<VST3Processor> {
public:
    // The rate a host that activates without a set-up gets (the format's own default set-up).
    static constexpr double kDefaultSampleRate = 44100;

    // nullptr when memory runs out.
    static VST3Processor* create(const PluginVariant& variant) noexcept;

    // FUnknown
    tresult queryInterface(const TUID iid, void** object) noexcept override;
    std::uint32_t addRef() noexcept override { return retain(); }
    std::uint32_t release() noexcept override { return releaseReference(); }

    // IPluginBase
    tresult initialize(FUnknown* context) noexcept override;
    tresult terminate() noexcept override;

    // IComponent
    tresult getControllerClassId(TUID classId) noexcept override;
    tresult setIoMode(IoMode mode) noexcept override;
    std::int32_t getBusCount(MediaType type, BusDirection direction) noexcept override;
    tresult getBusInfo(MediaType type, BusDirection direction, std::int32_t index,
                       BusInfo& bus) noexcept override;
    tresult getRoutingInfo(RoutingInfo& in, RoutingInfo& out) noexcept override;
    tresult activateBus(MediaType type, BusDirection direction, std::int32_t index,
                        TBool state) noexcept override;
    tresult setActive(TBool state) noexcept override;
    tresult setState(IBStream* state) noexcept override;
    tresult getState(IBStream* state) noexcept override;

    // IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, std::int32_t inputCount,
                               SpeakerArrangement* outputs,
                               std::int32_t outputCount) noexcept override;
    tresult getBusArrangement(BusDirection direction, std::int32_t index,
                              SpeakerArrangement& arrangement) noexcept override;
    tresult canProcessSampleSize(std::int32_t symbolicSampleSize) noexcept override;
    std::uint32_t getLatencySamples() noexcept override { return 0; }
    tresult setupProcessing(ProcessSetup& setup) noexcept override;
    tresult setProcessing(TBool state) noexcept override;
    // Real-time: no allocation, lock or system call.
    tresult process(ProcessData& data) noexcept override;
    std::uint32_t getTailSamples() noexcept override;

    // IProcessContextRequirements: the chorus reads nothing of the host's transport.
    std::uint32_t getProcessContextRequirements() noexcept override { return 0; }

private:
    friend class RefCounted<VST3Processor>;

    // The audio of one process call, resolved from what the host handed it.
    struct Buffers {
        // Null: no input bus (deactivated), read as silence.
        const float* inputs[2] = {nullptr, nullptr};
        float* outputs[kAudioOutputs] = {nullptr, nullptr};
    };

    explicit VST3Processor(std::unique_ptr<PluginCore> core);
    ~VST3Processor() = default;

    SpeakerArrangement inputArrangement() const;
    // Buffers with outputs null when there is no output bus (a call that only passes changes);
    // false when a bus is there but not as the arrangement has it.
    bool resolveBuffers(const ProcessData& data, Buffers& buffers) const noexcept;
    void processStretch(const Buffers& buffers, std::int32_t start, std::int32_t frames) noexcept;

    std::unique_ptr<PluginCore> core_;
    bool initialized_ = false;
    std::atomic<bool> active_{false};
    double sampleRate_ = kDefaultSampleRate;
};

} // namespace Quavelle::VST3
