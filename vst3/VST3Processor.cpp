/*
 * Puts the shared core behind the format's component and audio processor interfaces. The usual
 * order is initialize, setupProcessing, setActive, then process calls; active_ lets process run
 * and blocks a new set-up or arrangement meanwhile. In process, resolveBuffers checks the host's
 * buffers, a ParameterChangeReader hands due changes to the core, and processStretch renders the
 * frames between them. State goes to and from the core as bytes, and the controller is named to
 * the host by class ID alone.
 */
#include "vst3/VST3Processor.h"

#include "formats/PluginState.h"
#include "vst3/Guarded.h"
#include "vst3/ParameterChangeReader.h"
#include "vst3/ParameterMapping.h"
#include "vst3/PluginClasses.h"
#include "vst3/StreamBytes.h"
#include "vst3/Utf16.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

namespace Quavelle::VST3 {

namespace {

// A deactivated input bus reads as this much silence at a time.
constexpr std::int32_t kSilentFrames = 256;
constexpr float kSilence[kSilentFrames] = {};

// The shared test of which buses exist: the bus count, the bus info, the activation and the
// arrangement query go by it, so their answers agree. Another media type or an index of 1 fails.
bool isAudioBus(MediaType type, BusDirection direction, std::int32_t index) {
    return type == kAudio && (direction == kInput || direction == kOutput) && index == 0;
}

// A bit for each channel whose samples are all 0.
std::uint64_t silentChannels(float* const* channels, std::uint32_t count, std::int32_t frames) {
    std::uint64_t flags = 0;
    for (std::uint32_t c = 0; c < count; ++c) {
        const float* samples = channels[c];
        // With two channels of which the second is silent, the result is 1 << 1 = 2; with both
        // silent it is 3. The 64-bit one keeps the shift valid up to channel 63. No frames at all
        // would count as silent, but process returns before that case.
        if (std::all_of(samples, samples + frames, [](float s) { return s == 0.0f; }))
            flags |= std::uint64_t{1} << c;
    }
    return flags;
}

} // namespace

VST3Processor* VST3Processor::create(const PluginVariant& variant) noexcept {
    return guarded<VST3Processor*>(nullptr, [&]() -> VST3Processor* {
        std::unique_ptr<PluginCore> core = PluginCore::create(variant);
        // If the allocation fails, the unique_ptr still frees the core, and the caller gets the
        // same null as when no core could be made.
        return core ? new (std::nothrow) VST3Processor(std::move(core)) : nullptr;
    });
}

VST3Processor::VST3Processor(std::unique_ptr<PluginCore> core) : core_(std::move(core)) {}

tresult VST3Processor::queryInterface(const TUID iid, void** object) noexcept {
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    // FUnknown is a base of several interfaces here, so the cast picks one. Using the same one
    // each time gives a host that compares FUnknown pointers for identity the same address.
    if (offerInterface<FUnknown>(iid, static_cast<IComponent*>(this), object) ||
        offerInterface<IPluginBase>(iid, this, object) ||
        offerInterface<IComponent>(iid, this, object) ||
        offerInterface<IAudioProcessor>(iid, this, object) ||
        offerInterface<IProcessContextRequirements>(iid, this, object))
        return kResultOk;
    return kNoInterface;
}

tresult VST3Processor::initialize(FUnknown*) noexcept {
    if (initialized_)
        return kResultFalse;
    initialized_ = true;
    return kResultOk;
}

tresult VST3Processor::terminate() noexcept {
    if (!initialized_)
        return kResultFalse;
    // A host that terminates while active has stopped processing: so be it.
    active_.store(false, std::memory_order_release);
    // The core stays with its values and its rate, so the component can be initialized again.
    initialized_ = false;
    return kResultOk;
}

tresult VST3Processor::getControllerClassId(TUID classId) noexcept {
    if (classId == nullptr)
        return kInvalidArgument;
    // The same controller class for either variant. The caller's array needs room for a whole
    // TUID.
    std::memcpy(classId, PluginClasses::controller().uid.data(), sizeof(TUID));
    return kResultOk;
}

tresult VST3Processor::setIoMode(IoMode) noexcept {
    return kNotImplemented;
}

std::int32_t VST3Processor::getBusCount(MediaType type, BusDirection direction) noexcept {
    return isAudioBus(type, direction, 0) ? 1 : 0;
}

tresult VST3Processor::getBusInfo(MediaType type, BusDirection direction, std::int32_t index,
                                  BusInfo& bus) noexcept {
    if (!isAudioBus(type, direction, index))
        return kInvalidArgument;
    bus = {};
    bus.mediaType = kAudio;
    bus.direction = direction;
    // The input's channel count comes from the variant, while the output's is fixed.
    bus.channelCount =
        direction == kInput ? std::int32_t(core_->variant().audioInputs) : kAudioOutputs;
    Utf16::copy(direction == kInput ? "Input" : "Output", bus.name, std::size(bus.name));
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return kResultOk;
}

tresult VST3Processor::getRoutingInfo(RoutingInfo&, RoutingInfo&) noexcept {
    return kNotImplemented;
}

// Whatever the buses' activation, process takes the buffers it is handed: no input is
// silence, no output a call that only passes changes.
tresult VST3Processor::activateBus(MediaType type, BusDirection direction, std::int32_t index,
                                   TBool) noexcept {
    if (!initialized_)
        return kNotInitialized;
    return isAudioBus(type, direction, index) ? kResultOk : kInvalidArgument;
}

tresult VST3Processor::setActive(TBool state) noexcept {
    if (!initialized_)
        return kNotInitialized;
    // Deactivating what is not active is no mistake (the format's validator takes down every
    // test so); activating twice is.
    if (state == 0) {
        active_.store(false, std::memory_order_release);
        return kResultOk;
    }
    // Relaxed is enough, as the flag is written on this same UI thread; process, on the audio
    // thread, loads it with acquire.
    if (active_.load(std::memory_order_relaxed))
        return kResultFalse;
    // A core prepared by setupProcessing keeps its rate. Without a set-up the default is used, and
    // recorded so that getTailSamples counts in the same rate.
    if (!core_->prepared()) {
        if (!core_->prepare(kDefaultSampleRate))
            return kOutOfMemory;
        sampleRate_ = kDefaultSampleRate;
    }
    core_->reset();
    // Stored last: the release pairs with the acquire in process, so an audio thread that sees
    // true also sees the core prepared and reset.
    active_.store(true, std::memory_order_release);
    return kResultOk;
}

tresult VST3Processor::setState(IBStream* state) noexcept {
    if (!initialized_)
        return kNotInitialized;
    if (state == nullptr)
        return kInvalidArgument;
    return guarded(kOutOfMemory, [&] {
        const auto bytes = StreamBytes::read(*state, PluginState::kMaxBytes);
        // When the read fails, loadState is not called and the core keeps its values.
        return bytes && core_->loadState(*bytes) ? kResultOk : kResultFalse;
    });
}

tresult VST3Processor::getState(IBStream* state) noexcept {
    if (!initialized_)
        return kNotInitialized;
    if (state == nullptr)
        return kInvalidArgument;
    return guarded(kOutOfMemory, [&] {
        return StreamBytes::write(*state, core_->saveState()) ? kResultOk : kResultFalse;
    });
}

SpeakerArrangement VST3Processor::inputArrangement() const {
    return core_->variant().audioInputs == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
}

tresult VST3Processor::setBusArrangements(SpeakerArrangement* inputs, std::int32_t inputCount,
                                          SpeakerArrangement* outputs,
                                          std::int32_t outputCount) noexcept {
    if (!initialized_)
        return kNotInitialized;
    // A count of 0 may come with a null array. Further down, the first elements are read after
    // both counts are known to be 1, so an empty array is not touched.
    if (inputCount < 0 || outputCount < 0 || (inputCount > 0 && inputs == nullptr) ||
        (outputCount > 0 && outputs == nullptr))
        return kInvalidArgument;
    if (active_.load(std::memory_order_relaxed))
        return kResultFalse;
    // The one arrangement each plug-in has; the host then asks which it is.
    const bool ours = inputCount == 1 && outputCount == 1 && inputs[0] == inputArrangement() &&
                      outputs[0] == SpeakerArr::kStereo;
    return ours ? kResultOk : kResultFalse;
}

tresult VST3Processor::getBusArrangement(BusDirection direction, std::int32_t index,
                                         SpeakerArrangement& arrangement) noexcept {
    if (!isAudioBus(kAudio, direction, index))
        return kInvalidArgument;
    arrangement = direction == kInput ? inputArrangement() : SpeakerArr::kStereo;
    return kResultOk;
}

tresult VST3Processor::canProcessSampleSize(std::int32_t symbolicSampleSize) noexcept {
    if (symbolicSampleSize == kSample32)
        return kResultOk;
    return symbolicSampleSize == kSample64 ? kResultFalse : kInvalidArgument;
}

tresult VST3Processor::setupProcessing(ProcessSetup& setup) noexcept {
    if (!initialized_)
        return kNotInitialized;
    if (active_.load(std::memory_order_relaxed))
        return kResultFalse;
    // The mode and the block size are checked but not kept: the core is prepared with the rate
    // alone, and process takes the frame count of each call as it comes.
    if (setup.processMode < kRealtime || setup.processMode > kOffline ||
        setup.maxSamplesPerBlock <= 0)
        return kInvalidArgument;
    // kSample32 is ruled out here, so the answer cannot be kResultOk: kSample64 gives kResultFalse
    // and an unknown size kInvalidArgument.
    if (setup.symbolicSampleSize != kSample32)
        return canProcessSampleSize(setup.symbolicSampleSize);
    // Refused for a rate the engine cannot run at (or when memory runs out).
    if (!core_->prepare(setup.sampleRate))
        return kInvalidArgument;
    // Kept once the core has accepted it, so a refused rate does not change the tail length.
    sampleRate_ = setup.sampleRate;
    return kResultOk;
}

tresult VST3Processor::setProcessing(TBool) noexcept {
    // Nothing to start or stop: every process call stands alone.
    return active_.load(std::memory_order_relaxed) ? kResultOk : kNotInitialized;
}

std::uint32_t VST3Processor::getTailSamples() noexcept {
    // Rounded up so that a part of a frame still counts: a product of 441.4 gives 442.
    return static_cast<std::uint32_t>(std::ceil(PluginCore::tailSeconds() * sampleRate_));
}

bool VST3Processor::resolveBuffers(const ProcessData& data, Buffers& buffers) const noexcept {
    // A bus counts as absent when the count is 0, the array is null or its first bus has no
    // channels.
    const auto present = [](std::int32_t count, const AudioBusBuffers* buses) {
        return count > 0 && buses != nullptr && buses[0].numChannels != 0;
    };
    // Every channel a bus names, there.
    const auto take = [](const AudioBusBuffers& bus, std::uint32_t channels, auto* into) {
        // The channel count has to match exactly. The pointers are copied before they are tested
        // for null, so after false the buffers may be partly filled and must not be used.
        if (bus.numChannels != std::int32_t(channels) || bus.channelBuffers32 == nullptr)
            return false;
        for (std::uint32_t c = 0; c < channels; ++c)
            into[c] = bus.channelBuffers32[c];
        return std::none_of(into, into + channels, [](const auto* p) { return p == nullptr; });
    };
    // Without an output there is nothing to render, so the input is not looked at and both sides
    // stay null.
    if (!present(data.numOutputs, data.outputs))
        return true;
    if (!take(data.outputs[0], kAudioOutputs, buffers.outputs))
        return false;
    if (!present(data.numInputs, data.inputs))
        return true;
    // With a one-channel variant inputs[1] stays null, which processStretch passes on.
    return take(data.inputs[0], core_->variant().audioInputs, buffers.inputs);
}

void VST3Processor::processStretch(const Buffers& buffers, std::int32_t start,
                                   std::int32_t frames) noexcept {
    float* outputs[kAudioOutputs] = {buffers.outputs[0] + start, buffers.outputs[1] + start};
    if (buffers.inputs[0] != nullptr) {
        // The second pointer is moved by start when there is one; for a mono input it has to reach
        // the core as null, not as an offset from null.
        const float* inputs[2] = {buffers.inputs[0] + start, buffers.inputs[1] != nullptr
                                                                 ? buffers.inputs[1] + start
                                                                 : nullptr};
        core_->process(inputs, outputs, std::uint32_t(frames));
        return;
    }
    const float* silence[2] = {kSilence, kSilence};
    // No input bus: both channels read the same block of zeros, in pieces of its length. A stretch
    // of 600 frames runs as 256, 256 and 88, so the zeros are not read past their end and nothing
    // is allocated.
    for (std::int32_t done = 0; done < frames; done += kSilentFrames) {
        float* part[kAudioOutputs] = {outputs[0] + done, outputs[1] + done};
        core_->process(silence, part, std::uint32_t(std::min(frames - done, kSilentFrames)));
    }
}

tresult VST3Processor::process(ProcessData& data) noexcept {
    // Pairs with the release store in setActive, and comes before the core is touched.
    if (!active_.load(std::memory_order_acquire))
        return kNotInitialized;
    if (data.symbolicSampleSize != kSample32 || data.numSamples < 0)
        return kInvalidArgument;
    ParameterChangeReader changes(data.inputParameterChanges);
    // The queues carry normalised values and the core takes plain ones, so each change is
    // converted on its way in.
    const auto take = [this](ParamID id, double normalized) {
        core_->setValue(id, ParameterMapping::plain(id, normalized));
    };
    Buffers buffers;
    const bool resolved = resolveBuffers(data, buffers);
    // Changes are applied even when the buffers are refused, so the core's values do not fall
    // behind the host's.
    if (!resolved || buffers.outputs[0] == nullptr || data.numSamples == 0) {
        // Nothing to play: the changes still hold from now on.
        changes.applyDue(ParameterChangeReader::kNoMore, take);
        return resolved ? kResultOk : kInvalidArgument;
    }
    // Stretch by stretch between the changes, each from its own frame.
    const std::int32_t frames = data.numSamples;
    for (std::int32_t done = 0; done < frames;) {
        // Changes due at done are applied before the frames from done on are rendered. In a block
        // of 512 with changes at 0 and 200, the first stretch is 200 frames and the second, cut
        // off at the block's end, 312. The frame returned has to lie after done, or the loop would
        // not move on.
        const std::int32_t next = std::min(changes.applyDue(done, take), frames);
        processStretch(buffers, done, next - done);
        done = next;
    }
    // Points at or after the block's end hold for the blocks that follow.
    changes.applyDue(ParameterChangeReader::kNoMore, take);
    // Taken from the finished output over the whole block, so a channel is flagged when no stretch
    // left a sound in it. The bus is known to exist here, since outputs[0] was resolved from it.
    data.outputs[0].silenceFlags = silentChannels(buffers.outputs, kAudioOutputs, frames);
    return kResultOk;
}

} // namespace Quavelle::VST3
