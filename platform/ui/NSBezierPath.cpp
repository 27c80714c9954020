/*
 * Collects path elements and, on stroke, appends them to the image that has focus; the image turns
 * them into pixels later, when a raster is requested.
 */
#include <AppKit/NSBezierPath.h>
#include <AppKit/NSImage.h>

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPath() {
    return alloc<NSBezierPath>();
}

void NSBezierPath::moveToPoint(NSPoint point) {
    elements_.push_back({NSBezierPathElementMoveTo, point});
}

void NSBezierPath::lineToPoint(NSPoint point) {
    // A line with no current point starts a subpath instead. Lines to (0, 0) and (10, 0), a close,
    // then a line to (5, 5) are stored as move, line, close, move.
    const bool hasCurrentPoint =
        !elements_.empty() && elements_.back().type != NSBezierPathElementClosePath;
    elements_.push_back(
        {hasCurrentPoint ? NSBezierPathElementLineTo : NSBezierPathElementMoveTo, point});
}

void NSBezierPath::closePath() {
    if (!elements_.empty())
        elements_.push_back({NSBezierPathElementClosePath, {}});
}

const std::vector<BezierPathElement>& NSBezierPath::elements() const {
    return elements_;
}

CGFloat NSBezierPath::lineWidth() const {
    return lineWidth_;
}

void NSBezierPath::setLineWidth(CGFloat width) {
    lineWidth_ = width;
}

void NSBezierPath::stroke() const {
    NSImage* image = NSImage::focusedImage();
    if (!image || elements_.empty())
        return;
    image->strokes_.push_back({elements_, lineWidth_, image->strokeColor_});
    // Cached rasters were drawn without this stroke and have to be rebuilt.
    image->clearRasters();
}
