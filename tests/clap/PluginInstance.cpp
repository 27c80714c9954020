/*
 * Drives one plug-in through its C function table as a host would. The constructor creates and
 * initialises it, process() hands it one block copied from the caller's channels, and run() walks
 * a whole signal block by block through process(). Values and state go through the params and
 * state extensions, with strings standing behind the streams. Apart from the destructor, the
 * methods use plugin_ unchecked, so valid() has to hold before they are called.
 */
#include "PluginInstance.h"

#include "formats/PluginIdentity.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Quavelle::Test {

PluginInstance::PluginInstance(ClapHost& host, const PluginVariant& variant)
    : host_(host), variant_(variant) {
    const Clap::PluginFactory* factory = builtPlugin().factory();
    if (factory == nullptr)
        return;
    const std::string id = Identity::pluginId(variant);
    plugin_ = factory->createPlugin(factory, host.host(), id.c_str());
    // A plug-in that fails init is destroyed at once and forgotten, so valid() is false and the
    // destructor makes no calls on it.
    if (plugin_ != nullptr && !plugin_->init(plugin_)) {
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
    }
}

PluginInstance::~PluginInstance() {
    if (plugin_ == nullptr)
        return;
    // A test may have left either flag false. Stopping belongs to the audio thread, deactivating
    // and destroying to the main thread, so both are set before this sequence.
    host_.mainThread = host_.audioThread = true;
    plugin_->stopProcessing(plugin_);
    plugin_->deactivate(plugin_);
    plugin_->destroy(plugin_);
}

bool PluginInstance::activate(double rate, std::uint32_t maxFrames) {
    // The minimum of 1 frame lets run() end on a short block.
    return plugin_->activate(plugin_, rate, 1, maxFrames);
}

bool PluginInstance::activateAndStart(double rate) {
    return activate(rate) && start();
}

Clap::ProcessStatus PluginInstance::process(const Channels& input, Channels& output,
                                            std::size_t start, std::size_t count,
                                            const InputEventList* events,
                                            const OutputEventList* out, bool inPlace) {
    std::array<std::vector<float>, 2> in, separate;
    std::array<float*, 2> inPointers{}, outPointers{};
    for (std::uint32_t c = 0; c < variant_.audioInputs; ++c) {
        in[c].assign(input[c].begin() + long(start), input[c].begin() + long(start + count));
        inPointers[c] = in[c].data();
    }
    for (std::uint32_t c = 0; c < kAudioOutputs; ++c) {
        separate[c].assign(count, 0.0f);
        // In place with one input, output 0 shares in[0] and output 1 still gets separate[1], as
        // there is no second input to share.
        outPointers[c] = inPlace && c < variant_.audioInputs ? in[c].data() : separate[c].data();
    }
    Clap::AudioBuffer inputBuffer{inPointers.data(), nullptr, variant_.audioInputs, 0, 0};
    Clap::AudioBuffer outputBuffer{outPointers.data(), nullptr, kAudioOutputs, 0, 0};
    InputEventList none;
    OutputEventList ignored;
    Clap::Process block{};
    block.steadyTime = std::int64_t(start);
    block.framesCount = std::uint32_t(count);
    block.audioInputs = &inputBuffer;
    block.audioOutputs = &outputBuffer;
    block.audioInputsCount = 1;
    block.audioOutputsCount = 1;
    block.inEvents = events != nullptr ? events->list() : none.list();
    block.outEvents = out != nullptr ? out->list() : ignored.list();
    const Clap::ProcessStatus status = plugin_->process(plugin_, &block);
    // The output must already hold start + count frames, since copy_n does not grow it.
    for (std::uint32_t c = 0; c < kAudioOutputs; ++c)
        std::copy_n(outPointers[c], count, output[c].begin() + long(start));
    return status;
}

Channels PluginInstance::run(const Channels& input, std::size_t block,
                             const std::function<void(std::size_t, InputEventList&)>& eventsAt,
                             bool inPlace) {
    Channels output(kAudioOutputs, std::vector<float>(input[0].size()));
    // With 1000 frames and blocks of 256 the starts are 0, 256, 512 and 768, the last block having
    // 232 frames. `block` must not be 0.
    for (std::size_t start = 0; start < input[0].size(); start += block) {
        InputEventList events;
        if (eventsAt)
            eventsAt(start, events);
        process(input, output, start, std::min(block, input[0].size() - start), &events, nullptr,
                inPlace);
    }
    return output;
}

double PluginInstance::value(Clap::Id id) const {
    // Stays -1 if the plug-in refuses the ID and writes nothing.
    double value = -1;
    params().getValue(plugin_, id, &value);
    return value;
}

std::string PluginInstance::saveState() const {
    std::string bytes;
    Clap::OutputStream stream{
        &bytes,
        [](const Clap::OutputStream* s, const void* data, std::uint64_t size) -> std::int64_t {
            static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(data), size);
            return std::int64_t(size);
        }};
    const auto* state = extension<Clap::PluginState>(Clap::kExtState);
    // A failed save gives an empty string even if some bytes had already arrived.
    return state->save(plugin_, &stream) ? bytes : std::string();
}

bool PluginInstance::loadState(const std::string& bytes, std::size_t bytesPerRead) const {
    struct Source {
        std::string_view left;
        std::size_t perRead;
    } source{bytes, bytesPerRead};
    Clap::InputStream stream{
        &source, [](const Clap::InputStream* s, void* buffer, std::uint64_t size) -> std::int64_t {
            auto& from = *static_cast<Source*>(s->ctx);
            // Once nothing is left this is 0, which a CLAP stream reads as its end.
            const std::size_t count = std::min({std::size_t(size), from.left.size(), from.perRead});
            std::memcpy(buffer, from.left.data(), count);
            from.left.remove_prefix(count);
            return std::int64_t(count);
        }};
    return extension<Clap::PluginState>(Clap::kExtState)->load(plugin_, &stream);
}

} // namespace Quavelle::Test
