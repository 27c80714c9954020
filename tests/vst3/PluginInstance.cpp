/*
 * Plays the host for one plug-in: makes the component and the controller it names, hands the
 * component's state to the controller, and feeds audio through in blocks. The constructor stops at
 * the first failure and leaves its reason in the error text, so that must be empty before the rest
 * is used. Audio needs a successful setUp first; process then cuts the input into blocks, and
 * processBlock copies each one in and out of buffers of its own.
 */
#include "PluginInstance.h"

#include <algorithm>
#include <array>

namespace Quavelle::Test {

using namespace VST3;

PluginInstance::PluginInstance(const VST3Module& module, const Uid& processor) {
    component_ = module.create<IComponent>(processor);
    if (!component_) {
        error_ = "no component: " + module.error();
        return;
    }
    processor_ = component_.query<IAudioProcessor>();
    TUID controllerId{};
    // Evaluated left to right, so the controller's identifier is asked for once the component is
    // initialised.
    if (!processor_ || component_->initialize(nullptr) != kResultOk ||
        component_->getControllerClassId(controllerId) != kResultOk) {
        error_ = "the component does not initialise";
        return;
    }
    Uid controllerUid;
    std::copy(std::begin(controllerId), std::end(controllerId), controllerUid.bytes.begin());
    controller_ = module.create<IEditController>(controllerUid);
    if (!controller_ || controller_->initialize(nullptr) != kResultOk) {
        error_ = "no controller";
        return;
    }
    MemoryStream state(componentState());
    if (controller_->setComponentState(&state) != kResultOk ||
        controller_->setComponentHandler(&handler_) != kResultOk) {
        error_ = "the controller does not take the component's state or the handler";
        return;
    }
    // Starts zeroed, so a component that fills nothing in leaves the input channel count at 0.
    BusInfo bus{};
    component_->getBusInfo(kAudio, kInput, 0, bus);
    inputChannels_ = std::uint32_t(bus.channelCount);
}

// Undoes setUp in reverse, processing before activity, and then terminates. Each part is checked
// because the constructor may have stopped before making it. The controller is told to give up the
// handler before it is terminated.
PluginInstance::~PluginInstance() {
    if (processor_)
        processor_->setProcessing(false);
    if (component_) {
        component_->setActive(false);
        component_->terminate();
    }
    if (controller_) {
        controller_->setComponentHandler(nullptr);
        controller_->terminate();
    }
}

bool PluginInstance::setUp(double sampleRate, std::int32_t maxBlock) {
    ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
    return processor_->setupProcessing(setup) == kResultOk &&
           component_->setActive(true) == kResultOk && processor_->setProcessing(true) == kResultOk;
}

double PluginInstance::normalized(ParamID id, double plain) const {
    return controller_->plainParamToNormalized(id, plain);
}

std::string PluginInstance::componentState() const {
    MemoryStream stream;
    component_->getState(&stream);
    return stream.bytes();
}

AudioChannels PluginInstance::process(const AudioChannels& input, std::size_t block, bool inPlace,
                                      const std::map<ParamID, double>& atStart) {
    AudioChannels output(2, std::vector<float>(input[0].size()));
    ParameterChanges first;
    for (const auto& [id, plain] : atStart) {
        std::int32_t index = 0;
        first.queue(id).addPoint(0, normalized(id, plain), index);
    }
    // 10 samples in blocks of 4 go as 4, 4 and 2. The block size must be above 0, or start would
    // not advance. The changes go with the first block alone, at its frame 0.
    for (std::size_t start = 0; start < input[0].size(); start += block) {
        const std::size_t count = std::min(block, input[0].size() - start);
        processBlock(input, output, start, count, start == 0 ? &first : nullptr, inPlace);
    }
    return output;
}

tresult PluginInstance::processBlock(const AudioChannels& input, AudioChannels& output,
                                     std::size_t start, std::size_t count,
                                     IParameterChanges* changes, bool inPlace) {
    std::array<std::vector<float>, 2> in;
    std::array<float*, 2> inPointers{};
    // The arrays have room for two channels, so the input may have no more than that.
    for (std::uint32_t c = 0; c < input.size(); ++c) {
        in[c].assign(input[c].begin() + long(start), input[c].begin() + long(start + count));
        inPointers[c] = in[c].data();
    }
    std::array<std::vector<float>, 2> out{std::vector<float>(count), std::vector<float>(count)};
    std::array<float*, 2> outPointers{};
    // In place, an output channel writes over the copy of the input, not the caller's data. With a
    // mono input the second output still has a buffer of its own.
    for (std::uint32_t c = 0; c < 2; ++c)
        outPointers[c] = inPlace && c < input.size() ? in[c].data() : out[c].data();

    AudioBusBuffers inputBus{};
    inputBus.numChannels = std::int32_t(input.size());
    inputBus.channelBuffers32 = inPointers.data();
    AudioBusBuffers outputBus{};
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outPointers.data();
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = std::int32_t(count);
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = changes;
    const tresult result = processor_->process(data);
    // Read through the pointers, since in place a channel's result lies in the input's buffer
    // rather than in out.
    for (std::uint32_t c = 0; c < 2; ++c)
        std::copy_n(outPointers[c], count, output[c].begin() + long(start));
    return result;
}

} // namespace Quavelle::Test
