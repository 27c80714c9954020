#pragma once

#include "lv2/PortLayout.h"
#include "params/ParamInfo.h"

#include <AudioToolbox/AUParameters.h>
#include <Foundation/NSObject.h>

#include <lv2/ui/ui.h>

#include <array>
#include <cstdint>
#include <memory>

// The LV2 side of the editor's parameter bridge: the same parameter tree the panel's knobs bind
// to, and the bypass tree its footswitch binds to, fed by the host's port events and written
// back through the host's write function; the bypass travels on the lv2:enabled port, whose
// value is its inverse. The UI never shares memory with the plug-in; these two roads are all
// there is. Where the host offers ui:touch, every write lies inside a gesture, so a DAW records
// it as automation. Main thread (the host's UI thread) only.
class LV2ParameterBridge : public NSObject {
public:
    struct Host {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Touch* touch = nullptr; // may be null
    };

    ~LV2ParameterBridge() override;

    // The trees start at the table's defaults, the effect running; the host's first port
    // events bring its values.
    std::shared_ptr<LV2ParameterBridge> initWithHost(const Host& host);

    std::shared_ptr<AUParameterTree> parameterTree() const { return parameterTree_; }
    std::shared_ptr<AUParameterTree> bypassTree() const { return bypassTree_; }

    // A control port's value from the host (automation, a preset, the host's own controls or
    // bypass): moves the tree's parameter and its controls without writing it back. Other
    // ports and formats are ignored. Control port i is parameter i, then comes the enabled
    // port (lv2/PortLayout.h).
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);

    // The pointer is down: writes from now on belong to one gesture per parameter, which
    // endGesture closes. A write outside such a span is a gesture of its own.
    void beginGesture();
    void endGesture();

private:
    static constexpr std::uint32_t kControlPorts = Quavelle::LV2::kEnabledPort + 1;

    void write(std::uint32_t port, AUValue value);
    void touch(std::uint32_t port, bool grabbed) const;

    Host host_;
    std::shared_ptr<AUParameterTree> parameterTree_;
    std::shared_ptr<AUParameterTree> bypassTree_;
    bool gestureOpen_ = false;
    // Ports with an open touch gesture.
    std::array<bool, kControlPorts> touched_{};
};
