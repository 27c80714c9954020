#pragma once

#include "lv2/HostClock.h"
#include "lv2/LV2ParameterBridge.h"
#include "lv2/X11EditorWindow.h"

#include <memory>

namespace Quavelle::LV2 {

// One open editor in an LV2 host: the pedal panel, the same one the component shows, on an X11
// window inside the host's, with the LV2 side of the parameter bridge behind its knobs. The
// host's idle calls drive everything else: X events, the run loop's timers and main-queue tasks
// (knob updates), and drawing what changed, with the panel's animations as they stand at the
// run loop's time.
class LV2Editor {
public:
    struct Host {
        LV2ParameterBridge::Host parameters;
        Window parent = 0;
        const LV2UI_Resize* resize = nullptr; // may be null
        // Pixels per point; 1 when the host does not say.
        CGFloat scale = 1;
        // The host's clock, when it offers one; otherwise the real clock.
        const HostClock* clock = nullptr;
    };

    // The panel's size in points, as the component's view factory makes it.
    static constexpr NSSize kPanelSize = {400, 640};
    // The most the host's clock may move the run loop on in one idle call: a clock that jumps
    // further (or to infinity) would keep repeating timers firing for as long as it jumped.
    static constexpr double kLongestClockStep = 10;

    // nullptr without a parent window, with one that is not a window, or when the X display
    // cannot be opened.
    static std::unique_ptr<LV2Editor> create(const Host& host);

    Window windowId() const { return window_->windowId(); }
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);
    void idle();

private:
    LV2Editor(std::shared_ptr<LV2ParameterBridge> bridge, std::unique_ptr<X11EditorWindow> window,
              const HostClock* clock, double clockStart);

    // The host's clock as the run loop may take it: a reading that is not a number, goes back
    // or leaps leaves the time where it was, or moves it on by kLongestClockStep at most.
    double clockNow();

    std::shared_ptr<LV2ParameterBridge> bridge_;
    std::unique_ptr<X11EditorWindow> window_;
    const HostClock* clock_;
    double clockSeconds_;
};

} // namespace Quavelle::LV2
