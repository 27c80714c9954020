/*
 * Hosts one LV2 plug-in through lilv. The constructor checks the required features, settles the
 * control values, sets up the event buffers, and then instantiates, connects and activates.
 * Connecting hands the plug-in addresses inside this object and its vectors, so these must be
 * filled and sized beforehand and not resized later. Timing restores the event output's header
 * before each call and runs the plug-in through its own descriptor.
 */
#include "bench/plugin/Lv2Plugin.h"

#include "bench/plugin/BlockTimer.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Quavelle::Bench {

namespace {

// Throws if a required feature is not urid:map; with several such features the message names the
// last one found. The name is copied into a string because the nodes are freed before the throw.
void requireSupportedFeatures(const LilvPlugin* plugin) {
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    std::string unsupported;
    LILV_FOREACH(nodes, i, required) {
        const char* feature = lilv_node_as_uri(lilv_nodes_get(required, i));
        if (std::strcmp(feature, LV2_URID__map) != 0)
            unsupported = feature;
    }
    lilv_nodes_free(required);
    if (!unsupported.empty())
        throw std::runtime_error("it requires the feature " + unsupported);
}

} // namespace

Lv2Plugin::Lv2Plugin(std::string name, const Lv2World& world, const std::string& uri,
                     const std::vector<ControlSetting>& settings, double sampleRate,
                     std::uint32_t maxBlock)
    : TimedPlugin(std::move(name)) {
    const LilvPlugin* plugin = world.plugin(uri);
    requireSupportedFeatures(plugin);

    // Defaults as lv2bench takes them: a control without one starts at its minimum, else its
    // maximum, else 0.
    const std::uint32_t portCount = lilv_plugin_get_num_ports(plugin);
    std::vector<float> minimums(portCount), maximums(portCount);
    controls_.resize(portCount);
    // lilv writes NaN for a value the plug-in does not state, which is what the loop below tests.
    // A port with no default or minimum but a maximum of 1 starts at 1.
    lilv_plugin_get_port_ranges_float(plugin, minimums.data(), maximums.data(), controls_.data());
    for (std::uint32_t i = 0; i < portCount; ++i) {
        if (std::isnan(controls_[i]))
            controls_[i] = !std::isnan(minimums[i])   ? minimums[i]
                           : !std::isnan(maximums[i]) ? maximums[i]
                                                      : 0.0f;
    }
    for (const ControlSetting& setting : settings) {
        const LilvPort* port = world.portBySymbol(plugin, setting.port);
        if (port == nullptr || !world.portIs(plugin, port, Lv2World::PortClass::Control) ||
            !world.portIs(plugin, port, Lv2World::PortClass::Input))
            throw std::runtime_error("no control input with the symbol '" + setting.port + "'");
        // Applied after the defaults so that the setting wins; of two settings for one port the
        // later one holds.
        controls_[lilv_port_get_index(plugin, port)] = setting.value;
    }

    // An atom's size leaves out its own header, so an empty sequence has the size of the sequence
    // body alone, 8 bytes.
    eventsIn_.atom = {sizeof(LV2_Atom_Sequence_Body), map_.map(LV2_ATOM__Sequence)};
    // A record is 16 bytes, so 8192 / 16 + 1 gives 513 records, or 8208 bytes. The extra record
    // makes room for the 8-byte atom header in front of the full capacity.
    eventsOut_.resize(1 + kEventCapacity / sizeof(LV2_Atom_Sequence));
    chunk_ = map_.map(LV2_ATOM__Chunk);

    // The feature list ends with a null pointer, as LV2 requires.
    const LV2_Feature* features[] = {map_.feature(), nullptr};
    instance_ = lilv_plugin_instantiate(plugin, sampleRate, features);
    if (instance_ == nullptr)
        throw std::runtime_error("the plug-in did not instantiate");
    try {
        connectPorts(world, plugin, maxBlock);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the instance is freed here.
        // It has not been activated yet, so there is nothing to deactivate.
        lilv_instance_free(instance_);
        throw;
    }
    lilv_instance_activate(instance_);
}

Lv2Plugin::~Lv2Plugin() {
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

void Lv2Plugin::connectPorts(const Lv2World& world, const LilvPlugin* plugin,
                             std::uint32_t maxBlock) {
    using Class = Lv2World::PortClass;
    // The control vector has one slot for each port, so its size is the port count.
    for (std::uint32_t i = 0; i < controls_.size(); ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool input = world.portIs(plugin, port, Class::Input);
        void* buffer = nullptr;
        if (world.portIs(plugin, port, Class::Control))
            buffer = &controls_[i];
        else if (world.portIs(plugin, port, Class::Audio))
            buffer = input ? ports_.addInput(maxBlock) : ports_.addOutput(maxBlock);
        else if (world.portIs(plugin, port, Class::Atom))
            buffer = input ? static_cast<void*>(&eventsIn_) : eventsOut_.data();
        else if (!world.portIsOptional(plugin, port))
            throw std::runtime_error("port " + std::to_string(i) + " is of a kind not supported");
        // For an optional port of another kind the buffer is still null, which is how LV2 marks a
        // port as not connected.
        lilv_instance_connect_port(instance_, i, buffer);
    }
}

double Lv2Plugin::time(const MusicInput& music, Cell cell) {
    // The descriptor and handle are fetched once, outside the timed region, so a timed call goes
    // straight to the plug-in's run function.
    const LV2_Descriptor* descriptor = lilv_instance_get_descriptor(instance_);
    const LV2_Handle handle = lilv_instance_get_handle(instance_);
    LV2_Atom_Sequence* eventsOut = eventsOut_.data();
    const LV2_URID chunk = chunk_;
    return nsPerFrame(
        ports_, music, cell,
        [eventsOut, chunk] {
            // The plug-in replaces this header with that of the sequence it wrote. Without the
            // reset, the next call would take the size of the last output as its capacity.
            eventsOut->atom = {static_cast<std::uint32_t>(kEventCapacity), chunk};
        },
        [descriptor, handle](std::uint32_t frames) { descriptor->run(handle, frames); });
}

} // namespace Quavelle::Bench
