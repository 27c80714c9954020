#pragma once

#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>
#include <AudioToolbox/AudioToolbox.h>

#include <functional>
#include <memory>
#include <string>

namespace Quavelle::Host {

// A plug-in's editor, opened the way a host opens it: from the unit's Cocoa view property (the
// bundle URL and the factory class name), by loading that bundle, looking the class up by name
// in the class registry and asking an instance for a view, which is shown in a window that
// routes the tool's mouse events to it. Main thread only. Must go before the unit does: the
// editor polls the unit for as long as its view exists.
class PluginEditor {
public:
    // HostError naming the step that failed.
    PluginEditor(AudioUnit unit, NSSize preferredSize);
    ~PluginEditor();
    PluginEditor(const PluginEditor&) = delete;
    PluginEditor& operator=(const PluginEditor&) = delete;

    const std::shared_ptr<NSView>& view() const { return editorView_; }
    const std::string& factoryDescription() const { return description_; }

    // A press and release at a point in window coordinates.
    void click(NSPoint point);
    // A press at `from`, a drag of dy points upwards in steps, and a release. The moves stop
    // early once `settled`, if given, says the rest can change nothing (a knob at its end).
    void drag(NSPoint from, double dy, const std::function<bool()>& settled = {});

    // Runs the main run loop (timers and main-queue tasks) for that long.
    static void runMainLoop(double seconds);

private:
    std::shared_ptr<NSView> editorView_;
    std::shared_ptr<NSWindow> window_;
    std::string description_;
};

} // namespace Quavelle::Host
