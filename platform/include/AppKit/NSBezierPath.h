#pragma once

#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <vector>

enum NSBezierPathElement {
    NSBezierPathElementMoveTo,
    NSBezierPathElementLineTo,
    NSBezierPathElementClosePath,
};

struct BezierPathElement {
    NSBezierPathElement type = NSBezierPathElementMoveTo;
    NSPoint point{}; // unused for ClosePath
};

class NSBezierPath : public NSObject {
public:
    static std::shared_ptr<NSBezierPath> bezierPath();

    void moveToPoint(NSPoint point);
    // Without a current point, starts there as moveToPoint does.
    void lineToPoint(NSPoint point);
    void closePath();
    const std::vector<BezierPathElement>& elements() const;

    CGFloat lineWidth() const; // default 1
    void setLineWidth(CGFloat width);

    // Strokes the path with the current stroke colour into the image that has the drawing
    // focus (NSImage::lockFocus); without one, does nothing.
    void stroke() const;

private:
    std::vector<BezierPathElement> elements_;
    CGFloat lineWidth_ = 1;
};
