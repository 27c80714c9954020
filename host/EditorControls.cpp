/*
 * Finds the editor's knobs and toggle among its direct subviews by class name, and computes where
 * in the window they lie. Knobs are told apart by order alone: the index of a name in
 * KnobDrag::knobNames() is also the index into knobs_, so the subviews must follow that order.
 */
#include "host/EditorControls.h"

#include "host/HostError.h"
#include "host/KnobDrag.h"

#include <algorithm>

namespace Quavelle::Host {

EditorControls::EditorControls(const NSView& editor) {
    std::vector<std::shared_ptr<NSView>> toggles;
    for (const auto& subview : editor.subviews()) {
        const std::string kind = subview->className();
        if (kind == "SSKnob")
            knobs_.push_back(subview);
        else if (kind == "SSButton")
            toggles.push_back(subview);
    }
    // Equal counts make every index that knob() finds valid, and the single button makes front()
    // below valid too.
    if (knobs_.size() != KnobDrag::knobNames().size() || toggles.size() != 1)
        throw HostError("the editor shows " + std::to_string(knobs_.size()) + " knobs and " +
                        std::to_string(toggles.size()) + " buttons, not the " +
                        std::to_string(KnobDrag::knobNames().size()) +
                        " knobs and one toggle this command knows");
    toggleView_ = toggles.front();
}

const NSView& EditorControls::knob(std::string_view name) const {
    const auto& names = KnobDrag::knobNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        throw HostError("unknown knob '" + std::string(name) + "'");
    return *knobs_[static_cast<std::size_t>(found - names.begin())];
}

NSPoint EditorControls::centreInWindow(const NSView& control) {
    // Starts in the control's own coordinates; a knob 40 points wide at x 100 in a content view at
    // 0 ends up at 120.
    NSPoint point = NSMakePoint(NSMidX(control.bounds()), NSMidY(control.bounds()));
    // Each frame lies in its superview's coordinates; the content view's in the window's.
    for (const NSView* view = &control; view; view = view->superview().get()) {
        point.x += NSMinX(view->frame());
        point.y += NSMinY(view->frame());
    }
    return point;
}

} // namespace Quavelle::Host
