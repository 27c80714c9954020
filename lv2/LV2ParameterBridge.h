#pragma once

#include "params/ParamInfo.h"

#include <AudioToolbox/AUParameters.h>
#include <Foundation/NSObject.h>

#include <lv2/ui/ui.h>

#include <array>
#include <cstdint>
#include <memory>

// The LV2 side of the editor's parameter bridge: the same parameter tree the panel's knobs bind
// to, fed by the host's port events and written back through the host's write function. The
// UI never shares memory with the plug-in; these two roads are all there is. Where the host
// offers ui:touch, every write lies inside a gesture, so a DAW records it as automation.
// Main thread (the host's UI thread) only.
class LV2ParameterBridge : public NSObject {
public:
    struct Host {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Touch* touch = nullptr; // may be null
    };

    ~LV2ParameterBridge() override;

    // The tree starts at the table's defaults; the host's first port events bring its values.
    std::shared_ptr<LV2ParameterBridge> initWithHost(const Host& host);

    std::shared_ptr<AUParameterTree> parameterTree() const { return parameterTree_; }

    // A control port's value from the host (automation, a preset, the host's own controls):
    // moves the tree's parameter and its knobs without writing it back. Other ports and
    // formats are ignored. Control port i is parameter i (lv2/PortLayout.h).
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);

    // The pointer is down: writes from now on belong to one gesture per parameter, which
    // endGesture closes. A write outside such a span is a gesture of its own.
    void beginGesture();
    void endGesture();

private:
    void write(AUParameterAddress address, AUValue value);
    void touch(std::uint32_t port, bool grabbed) const;

    Host host_;
    std::shared_ptr<AUParameterTree> parameterTree_;
    bool gestureOpen_ = false;
    // Ports with an open touch gesture.
    std::array<bool, Quavelle::kParamCount> touched_{};
};
