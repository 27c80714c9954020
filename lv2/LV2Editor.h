#pragma once

#include "formats/EmbeddedEditor.h"
#include "lv2/HostClock.h"

#include <lv2/ui/ui.h>

#include <memory>

namespace Quavelle::LV2 {

// The pedal editor as an LV2 UI: the shared embedded editor, with its values on the plug-in's
// control ports. The UI never shares memory with the plug-in; the host's port events and write
// function are all there is. The bypass travels on the lv2:enabled port, whose value is its
// inverse. Where the host offers ui:touch, every write lies inside a gesture, so a DAW records
// it as automation.
class LV2Editor {
public:
    struct Host {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Touch* touch = nullptr;   // may be null
        const LV2UI_Resize* resize = nullptr; // may be null
        Window parent = 0;
        // Pixels per point; 1 when the host does not say.
        CGFloat scale = 1;
        // The host's clock, when it offers one; otherwise the real clock.
        const HostClock* clock = nullptr;
    };

    // nullptr without a parent window, with one that is not a window, or when the X display
    // cannot be opened.
    static std::unique_ptr<LV2Editor> create(const Host& host);

    Window windowId() const { return editor_->windowId(); }
    // A control port's value (port i is parameter i, then the enabled port, lv2/PortLayout.h);
    // other ports and formats are ignored.
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);
    void idle() { editor_->idle(); }

private:
    explicit LV2Editor(std::unique_ptr<EmbeddedEditor> editor) : editor_(std::move(editor)) {}

    std::unique_ptr<EmbeddedEditor> editor_;
};

} // namespace Quavelle::LV2
