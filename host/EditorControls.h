#pragma once

#include <AppKit/NSView.h>

#include <memory>
#include <string_view>
#include <vector>

namespace Quavelle::Host {

// The controls of the plug-in's editor as a host sees them, through the view tree only: its
// knob subviews, in the order KnobDrag::knobNames() gives, and its toggle button.
class EditorControls {
public:
    // HostError when the view does not hold the nine knobs and the one toggle expected.
    explicit EditorControls(const NSView& editor);

    const NSView& knob(std::string_view name) const;
    const NSView& toggle() const { return *toggleView_; }

    // The centre of a control in window coordinates, where a click or drag lands on it.
    static NSPoint centreInWindow(const NSView& control);

private:
    std::vector<std::shared_ptr<NSView>> knobs_;
    std::shared_ptr<NSView> toggleView_;
};

} // namespace Quavelle::Host
