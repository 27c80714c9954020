#pragma once

#include "MemoryStream.h"
#include "ParameterChanges.h"
#include "RecordingHandler.h"
#include "Ref.h"
#include "VST3Module.h"
#include "vst3/interfaces/AudioProcessor.h"
#include "vst3/interfaces/EditController.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Quavelle::Test {

// One vector of samples per channel.
using AudioChannels = std::vector<std::vector<float>>;

// One plug-in as a DAW holds it: the component (and its audio processor) and the controller
// its component names, both initialised, the controller given the component's state and the
// host's handler. setUp then prepares and activates the processor.
class PluginInstance {
public:
    PluginInstance(const VST3Module& module, const VST3::Uid& processor);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // Empty when all of it is there; otherwise what is missing.
    const std::string& error() const { return error_; }

    VST3::IComponent& component() const { return *component_.get(); }
    VST3::IAudioProcessor& processor() const { return *processor_.get(); }
    VST3::IEditController& controller() const { return *controller_.get(); }
    RecordingHandler& handler() { return handler_; }
    std::uint32_t inputChannels() const { return inputChannels_; }

    // setupProcessing (32-bit, realtime) and setActive(true); false on any failure.
    bool setUp(double sampleRate, std::int32_t maxBlock = 4096);

    // The host's normalised value for a plain one, as the controller maps it.
    double normalized(VST3::ParamID id, double plain) const;

    // Runs input through in blocks of `block` frames, outputs separate from the inputs or the
    // same buffers (each output its input's where there is one); `atStart`'s plain values come
    // in the first block's queues at frame 0. The output is stereo.
    AudioChannels process(const AudioChannels& input, std::size_t block, bool inPlace = false,
                          const std::map<VST3::ParamID, double>& atStart = {});
    // One process call over frames [start, start + count) of input into output, with changes
    // (which may be null).
    VST3::tresult processBlock(const AudioChannels& input, AudioChannels& output, std::size_t start,
                               std::size_t count, VST3::IParameterChanges* changes,
                               bool inPlace = false);

    // The component's state bytes, as the host saves them.
    std::string componentState() const;

private:
    Ref<VST3::IComponent> component_;
    Ref<VST3::IAudioProcessor> processor_;
    Ref<VST3::IEditController> controller_;
    RecordingHandler handler_;
    std::uint32_t inputChannels_ = 0;
    std::string error_;
};

} // namespace Quavelle::Test
