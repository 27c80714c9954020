#pragma once

#include "formats/HostParameterBridge.h"
#include "formats/X11EditorWindow.h"

#include <functional>
#include <memory>

namespace Quavelle {

// One open editor in a host of a format we own: the pedal panel, the same one the component
// shows, on an X11 window inside the host's, with HostParameterBridge behind its knobs. The
// host's idle calls (a timer, or the X connection's descriptor turning readable) drive
// everything else: X events, the run loop's timers and main-queue tasks (knob updates), and
// drawing what changed, with the panel's animations as they stand at the run loop's time.
class EmbeddedEditor {
public:
    struct Options {
        Window parent = 0;
        // Pixels per point.
        CGFloat scale = 1;
        HostParameterBridge::Host parameters;
        // Seconds on the host's clock, when it offers one (the run loop then runs on it);
        // otherwise the real clock.
        std::function<double()> clock;
    };

    // The panel's size in points, as the component's view factory makes it.
    static constexpr NSSize kPanelSize = {400, 640};
    // The most the host's clock may move the run loop on in one idle call: a clock that jumps
    // further (or to infinity) would keep repeating timers firing for as long as it jumped.
    static constexpr double kLongestClockStep = 10;
    // A larger factor would make a window far beyond any screen.
    static constexpr CGFloat kLargestScale = 8;

    // nullptr without a parent window, with one that is not a window, a scale that is not
    // within (0, kLargestScale], or when the X display cannot be opened.
    static std::unique_ptr<EmbeddedEditor> create(Options options);

    Window windowId() const { return window_->windowId(); }
    int pixelWidth() const { return window_->pixelWidth(); }
    int pixelHeight() const { return window_->pixelHeight(); }
    int connectionNumber() const { return window_->connectionNumber(); }

    // A value from the host, by the core's ID: the panel follows, nothing is written back.
    void setValue(std::uint32_t id, float value) { bridge_->setValue(id, value); }
    void idle();

private:
    EmbeddedEditor(std::shared_ptr<HostParameterBridge> bridge,
                   std::unique_ptr<X11EditorWindow> window, std::function<double()> clock,
                   double clockStart);

    // The host's clock as the run loop may take it: a reading that is not a number, goes back
    // or leaps leaves the time where it was, or moves it on by kLongestClockStep at most.
    double clockNow();

    std::shared_ptr<HostParameterBridge> bridge_;
    std::unique_ptr<X11EditorWindow> window_;
    std::function<double()> clock_;
    double clockSeconds_;
};

} // namespace Quavelle
