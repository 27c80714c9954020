/*
 * Loads every LV2 plug-in that lilv can find into one world and answers questions about them and
 * their ports. The URI nodes that the port checks compare against are made once, up front, while
 * look-ups by URI or symbol make a node, search with it and free it. The pointers handed out
 * belong to the world, so they last only as long as this object.
 */
#include "bench/plugin/Lv2World.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include <stdexcept>

namespace Quavelle::Bench {

Lv2World::Lv2World() : world_(lilv_world_new()) {
    lilv_world_load_all(world_);
    // Same order as PortClass, whose value portIs() uses as the index: PortClass::Atom is 2 and
    // picks the AtomPort node.
    classes_ = {lilv_new_uri(world_, LV2_CORE__AudioPort),
                lilv_new_uri(world_, LV2_CORE__ControlPort),
                lilv_new_uri(world_, LV2_ATOM__AtomPort), lilv_new_uri(world_, LV2_CORE__InputPort),
                lilv_new_uri(world_, LV2_CORE__OutputPort)};
    connectionOptional_ = lilv_new_uri(world_, LV2_CORE__connectionOptional);
}

Lv2World::~Lv2World() {
    for (LilvNode* node : classes_)
        lilv_node_free(node);
    lilv_node_free(connectionOptional_);
    lilv_world_free(world_);
}

const LilvPlugin* Lv2World::plugin(const std::string& uri) const {
    LilvNode* node = lilv_new_uri(world_, uri.c_str());
    const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    if (found == nullptr)
        throw std::runtime_error("no LV2 plug-in " + uri + " on LV2_PATH");
    return found;
}

bool Lv2World::portIs(const LilvPlugin* plugin, const LilvPort* port, PortClass portClass) const {
    return lilv_port_is_a(plugin, port, classes_[static_cast<std::size_t>(portClass)]);
}

bool Lv2World::portIsOptional(const LilvPlugin* plugin, const LilvPort* port) const {
    return lilv_port_has_property(plugin, port, connectionOptional_);
}

const LilvPort* Lv2World::portBySymbol(const LilvPlugin* plugin, const std::string& symbol) const {
    LilvNode* node = lilv_new_string(world_, symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, node);
    lilv_node_free(node);
    return port;
}

} // namespace Quavelle::Bench
