#pragma once

#include "formats/CoreValue.h"

#include <AudioToolbox/AUParameters.h>
#include <Foundation/NSObject.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// The side of the editor's parameter bridge that a plug-in format we own gives it: the same
// parameter tree the panel's knobs bind to, and the bypass tree its footswitch binds to, moved
// by the host's values and written back through the format's calls. Values go by the core's
// IDs (formats/CoreValue.h), the bypass as kParamBypass. Every write lies inside a gesture, so
// a host records it as automation: one per drag (beginGesture to endGesture), and one of its
// own for a write outside a drag (a wheel notch, a click on the footswitch). Main thread (the
// host's UI thread) only.
class HostParameterBridge : public NSObject {
public:
    struct Host {
        // The editor changed a value.
        std::function<void(std::uint32_t id, float value)> write;
        // A gesture on a value begins (true) or ends; may be empty.
        std::function<void(std::uint32_t id, bool begins)> gesture;
    };

    ~HostParameterBridge() override;

    // The trees start at the table's defaults, the effect running, until the host's values come.
    std::shared_ptr<HostParameterBridge> initWithHost(Host host);

    std::shared_ptr<AUParameterTree> parameterTree() const { return parameterTree_; }
    std::shared_ptr<AUParameterTree> bypassTree() const { return bypassTree_; }

    // A value from the host (automation, a preset, its own controls or bypass): moves the
    // tree's parameter and its controls without writing it back. Unknown IDs are ignored.
    void setValue(std::uint32_t id, float value);

    // The pointer is down: writes from now on belong to one gesture per value, which
    // endGesture closes.
    void beginGesture();
    void endGesture();

private:
    void write(std::uint32_t id, AUValue value);

    Host host_;
    std::shared_ptr<AUParameterTree> parameterTree_;
    std::shared_ptr<AUParameterTree> bypassTree_;
    bool gestureOpen_ = false;
    // Values with an open gesture.
    std::array<bool, Quavelle::kCoreValueCount> inGesture_{};
};
