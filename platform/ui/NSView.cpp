/*
 * Maintains the view tree, its geometry and its visibility, and records property changes so that
 * they can be shown as transitions. Parents own their subviews, while links to the superview and
 * window are weak. Setters for hidden and alpha take the old value, store the new one and call
 * recordChange, which feeds both the transitions and the change log. presentation then combines
 * model values with the transitions at a given time.
 */
#include "ui/AnimationScopes.h"
#include "ui/DisplayChangeCount.h"

#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>
#include <QuartzCore/CALayer.h>

#include <algorithm>

namespace {

// Sums frame origins up the superview chain. A null view gives (0, 0), which convertPoint uses to
// mean window coordinates.
NSPoint originInWindow(const NSView* view) {
    NSPoint origin{};
    for (; view; view = view->superview().get()) {
        origin.x += view->frame().origin.x;
        origin.y += view->frame().origin.y;
    }
    return origin;
}

} // namespace

NSView::~NSView() = default;

std::shared_ptr<NSView> NSView::initWithFrame(NSRect frame) {
    if (!NSResponder::init())
        return nullptr;
    frame_ = frame;
    return self<NSView>();
}

NSRect NSView::frame() const {
    return frame_;
}

void NSView::setFrame(NSRect frame) {
    applyFrame(frame);
    recordChange("frame", false, std::nullopt);
}

// Updates the geometry without logging a change, so setWantsLayer can use it to size a new layer.
void NSView::applyFrame(NSRect frame) {
    frame_ = frame;
    if (layer_) {
        layer_->bounds_ = bounds();
        // Half the size, without the frame origin: a 100 by 40 frame gives (50, 20) wherever the
        // view is.
        layer_->position_ = NSMakePoint(frame.size.width * 0.5, frame.size.height * 0.5);
    }
}

NSRect NSView::bounds() const {
    return NSMakeRect(0, 0, frame_.size.width, frame_.size.height);
}

const std::vector<std::shared_ptr<NSView>>& NSView::subviews() const {
    return subviews_;
}

void NSView::addSubview(std::shared_ptr<NSView> view) {
    if (!view || view.get() == this)
        return;
    // Detaching first keeps the view in one parent's list. Adding it again to the same parent
    // moves it to the end, which hitTest treats as frontmost.
    view->removeFromSuperview();
    view->superview_ = self<NSView>();
    view->setWindow(window_.lock());
    subviews_.push_back(std::move(view));
    QNoteDisplayChange();
}

void NSView::removeFromSuperview() {
    auto parent = superview_.lock();
    if (!parent)
        return;
    // The superview may hold the last reference to this view.
    auto keepAlive = self<NSView>();
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keepAlive), siblings.end());
    superview_.reset();
    // Clears the window for the whole subtree, since setWindow recurses.
    setWindow(nullptr);
    QNoteDisplayChange();
}

std::shared_ptr<NSView> NSView::superview() const {
    return superview_.lock();
}

std::shared_ptr<NSWindow> NSView::window() const {
    return window_.lock();
}

void NSView::setWindow(const std::shared_ptr<NSWindow>& window) {
    window_ = window;
    for (const auto& subview : subviews_)
        subview->setWindow(window);
}

bool NSView::hidden() const {
    return hidden_;
}

void NSView::setHidden(bool hidden) {
    storeHidden(hidden, false);
}

void NSView::storeHidden(bool hidden, bool throughAnimator) {
    // Must be read before the assignment, because recordChange reads the value afterwards as the
    // end of the transition.
    const auto before = transitionValue("hidden");
    hidden_ = hidden;
    recordChange("hidden", throughAnimator, before);
}

CGFloat NSView::alphaValue() const {
    return alphaValue_;
}

void NSView::setAlphaValue(CGFloat alpha) {
    storeAlphaValue(alpha, false);
}

void NSView::storeAlphaValue(CGFloat alpha, bool throughAnimator) {
    const auto before = transitionValue("alphaValue");
    alphaValue_ = alpha;
    recordChange("alphaValue", throughAnimator, before);
}

bool NSView::isFlipped() const {
    return false;
}

bool NSView::wantsLayer() const {
    return wantsLayer_;
}

void NSView::setWantsLayer(bool flag) {
    wantsLayer_ = flag;
    // Turning the flag off keeps the layer, so turning it on again reuses the same one.
    if (flag && !layer_) {
        layer_ = CALayer::layer();
        layer_->hostingView_ = self<NSView>();
        applyFrame(frame_);
    }
}

std::shared_ptr<CALayer> NSView::layer() const {
    return layer_;
}

// Converts from the given view's coordinates to this view's. With that view at (10, 10) in the
// window and this one at (30, 20), the point (25, 15) becomes (5, 5).
NSPoint NSView::convertPoint(NSPoint point, const std::shared_ptr<NSView>& view) const {
    const NSPoint from = originInWindow(view.get());
    const NSPoint to = originInWindow(this);
    return NSMakePoint(point.x + from.x - to.x, point.y + from.y - to.y);
}

// Takes a point in superview coordinates. Subviews are tried from last to first, so the frontmost
// wins, and parts of them outside this frame cannot be hit.
std::shared_ptr<NSView> NSView::hitTest(NSPoint point) {
    if (hidden_ || !NSPointInRect(point, frame_))
        return nullptr;
    const NSPoint local = NSMakePoint(point.x - frame_.origin.x, point.y - frame_.origin.y);
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (auto hit = (*it)->hitTest(local))
            return hit;
    return self<NSView>();
}

NSViewAnimator NSView::animator() {
    return NSViewAnimator(self<NSView>());
}

// Events climb through the superviews, and the topmost view hands them to the window.
std::shared_ptr<NSResponder> NSView::nextResponder() const {
    if (auto parent = superview_.lock())
        return parent;
    return window_.lock();
}

const std::deque<PropertyChange>& NSView::changeLog() const {
    return changes_.entries();
}

std::optional<PropertyChange> NSView::lastChange(std::string_view property) const {
    return changes_.last(property);
}

void NSView::clearChangeLog() {
    changes_.clear();
}

NSViewPresentation NSView::presentation(std::optional<CFTimeInterval> time) const {
    NSViewPresentation shown{hidden_, alphaValue_};
    if (!time)
        return shown;
    if (auto alpha = transitions_.valueAt("alphaValue", *time))
        shown.alphaValue = (*alpha)[0];
    // A hidden transition is a visibility between 0 and 1 that multiplies the alpha: alpha 0.8 at
    // visibility 0.5 shows as 0.4. The view counts as visible meanwhile, even if its model value
    // is already hidden.
    if (auto visibility = transitions_.valueAt("hidden", *time)) {
        shown.hidden = false;
        shown.alphaValue *= (*visibility)[0];
    }
    return shown;
}

bool NSView::transitionsInFlight(CFTimeInterval time) const {
    return transitions_.inFlight(time);
}

void NSView::recordChange(const char* property, bool throughAnimator,
                          std::optional<QTransitionValue> before) {
    PropertyChange change = AnimationScopes::viewChange(property, throughAnimator);
    // A view outside a window does not animate. This call has to come before the change is moved
    // into the log.
    transitions_.follow(change, before, transitionValue(property),
                        change.animated && !window_.expired());
    changes_.record(std::move(change));
}

// Hidden is inverted into visibility, 0 for hidden and 1 for shown. Other properties, such as the
// frame, have no transition value.
std::optional<QTransitionValue> NSView::transitionValue(std::string_view property) const {
    if (property == "hidden")
        return QTransitionValue{hidden_ ? 0.0 : 1.0};
    if (property == "alphaValue")
        return QTransitionValue{alphaValue_};
    return std::nullopt;
}
