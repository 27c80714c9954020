#pragma once

#include "ClapHost.h"
#include "formats/PluginVariant.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Quavelle::Test {

// One vector of samples per channel.
using Channels = std::vector<std::vector<float>>;

// One plug-in of the built binary, created through its factory and initialised as a host does,
// and destroyed with the object.
class PluginInstance {
public:
    PluginInstance(ClapHost& host, const PluginVariant& variant);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    bool valid() const { return plugin_ != nullptr; }
    const Clap::Plugin* plugin() const { return plugin_; }
    template <class Extension> const Extension* extension(const char* id) const {
        return static_cast<const Extension*>(plugin_->getExtension(plugin_, id));
    }
    const Clap::PluginParams& params() const {
        return *extension<Clap::PluginParams>(Clap::kExtParams);
    }

    bool activate(double rate = 48000, std::uint32_t maxFrames = 4096);
    bool start() { return plugin_->startProcessing(plugin_); }
    // Both, for the tests that only process.
    bool activateAndStart(double rate = 48000);

    // Frames [start, start + count) of `input` into the same frames of `output` (stereo), in
    // buffers of its own or in place (each output in its input's buffer where there is one).
    Clap::ProcessStatus process(const Channels& input, Channels& output, std::size_t start,
                                std::size_t count, const InputEventList* events = nullptr,
                                const OutputEventList* out = nullptr, bool inPlace = false);
    // All of `input` in blocks of `block` frames; `eventsAt` gives each block its events.
    Channels run(const Channels& input, std::size_t block,
                 const std::function<void(std::size_t start, InputEventList&)>& eventsAt = {},
                 bool inPlace = false);

    double value(Clap::Id id) const;
    std::string saveState() const;
    bool loadState(const std::string& bytes, std::size_t bytesPerRead = SIZE_MAX) const;

private:
    ClapHost& host_;
    const PluginVariant& variant_;
    const Clap::Plugin* plugin_ = nullptr;
};

} // namespace Quavelle::Test
