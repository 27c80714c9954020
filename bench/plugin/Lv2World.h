#pragma once

#include <lilv/lilv.h>

#include <array>
#include <string>

namespace Quavelle::Bench {

// The LV2 plug-ins on LV2_PATH (or the default places), as lilv finds them, and the port
// classes the timer asks about.
class Lv2World {
public:
    enum class PortClass { Audio, Control, Atom, Input, Output };

    Lv2World();
    ~Lv2World();
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    // The plug-in with this URI; std::runtime_error when there is none.
    const LilvPlugin* plugin(const std::string& uri) const;
    bool portIs(const LilvPlugin* plugin, const LilvPort* port, PortClass portClass) const;
    bool portIsOptional(const LilvPlugin* plugin, const LilvPort* port) const;
    // The port with this symbol, or null.
    const LilvPort* portBySymbol(const LilvPlugin* plugin, const std::string& symbol) const;

private:
    LilvWorld* world_;
    std::array<LilvNode*, 5> classes_{};
    LilvNode* connectionOptional_;
};

} // namespace Quavelle::Bench
