/*
 * Describes a variant's audio ports to the host, both one by one and as a single configuration.
 * The two answers must agree, so both take the input's channel count from the variant, the
 * output's from kAudioOutputs, and the port type from the same helper. Neither keeps any state.
 */
#include "clap/ClapAudioPorts.h"

#include <cstdio>

namespace Quavelle::Clap {

namespace {

const char* portTypeOf(std::uint32_t channels) {
    return channels == 1 ? kPortMono : kPortStereo;
}

} // namespace

bool ClapAudioPorts::info(const PluginVariant& variant, std::uint32_t index, bool isInput,
                          AudioPortInfo& info) {
    if (index != 0)
        return false;
    // Resets the host's record first, so no field keeps what the caller left in it.
    info = {};
    const std::uint32_t channels = isInput ? variant.audioInputs : kAudioOutputs;
    info.id = isInput ? kInputPortId : kOutputPortId;
    std::snprintf(info.name, sizeof info.name, "%s", isInput ? "Input" : "Output");
    info.flags = kAudioPortIsMain;
    info.channelCount = channels;
    info.portType = portTypeOf(channels);
    // The IDs cross over: the input names port 1 as its partner and the output names port 0.
    info.inPlacePair = isInput ? kOutputPortId : kInputPortId;
    return true;
}

bool ClapAudioPorts::config(const PluginVariant& variant, std::uint32_t index,
                            AudioPortsConfig& config) {
    if (index != 0)
        return false;
    config = {};
    config.id = kConfigId;
    std::snprintf(config.name, sizeof config.name, "%s",
                  variant.audioInputs == 1 ? "Mono in, stereo out" : "Stereo");
    config.inputPortCount = 1;
    config.outputPortCount = 1;
    config.hasMainInput = true;
    config.mainInputChannelCount = variant.audioInputs;
    config.mainInputPortType = portTypeOf(variant.audioInputs);
    config.hasMainOutput = true;
    config.mainOutputChannelCount = kAudioOutputs;
    config.mainOutputPortType = portTypeOf(kAudioOutputs);
    return true;
}

} // namespace Quavelle::Clap
