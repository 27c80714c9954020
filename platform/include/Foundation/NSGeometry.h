/*
 * Puts Foundation names on the Core Graphics geometry as plain aliases, so an NSRect passes to a
 * CGRect function unconverted, and overloads differing only in those names would clash.
 */
#pragma once

#include <CoreGraphics/CGGeometry.h>

typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

inline constexpr NSPoint NSZeroPoint{};
inline constexpr NSSize NSZeroSize{};
inline constexpr NSRect NSZeroRect{};

constexpr NSPoint NSMakePoint(CGFloat x, CGFloat y) {
    return {x, y};
}
constexpr NSSize NSMakeSize(CGFloat width, CGFloat height) {
    return {width, height};
}
constexpr NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return {{x, y}, {width, height}};
}

constexpr CGFloat NSMinX(NSRect r) {
    return CGRectGetMinX(r);
}
constexpr CGFloat NSMinY(NSRect r) {
    return CGRectGetMinY(r);
}
constexpr CGFloat NSMidX(NSRect r) {
    return CGRectGetMidX(r);
}
constexpr CGFloat NSMidY(NSRect r) {
    return CGRectGetMidY(r);
}
constexpr CGFloat NSMaxX(NSRect r) {
    return CGRectGetMaxX(r);
}
constexpr CGFloat NSMaxY(NSRect r) {
    return CGRectGetMaxY(r);
}
constexpr CGFloat NSWidth(NSRect r) {
    return r.size.width;
}
constexpr CGFloat NSHeight(NSRect r) {
    return r.size.height;
}

// [minX, maxX) x [minY, maxY), as CGRectContainsPoint.
constexpr bool NSPointInRect(NSPoint p, NSRect r) {
    // The arguments swap places: the point comes first here, the rectangle first in the Core
    // Graphics call.
    return CGRectContainsPoint(r, p);
}
constexpr bool NSEqualRects(NSRect a, NSRect b) {
    // Compares exactly, with no tolerance: an x computed as 0.1 + 0.2 does not equal 0.3.
    return a == b;
}
constexpr bool NSEqualPoints(NSPoint a, NSPoint b) {
    return a == b;
}
