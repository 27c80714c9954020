#ifndef QUAVELLE_CGCOLOR_H
#define QUAVELLE_CGCOLOR_H

#include <CoreGraphics/CGGeometry.h>

#include <array>
#include <memory>

class NSImage;

// An immutable colour: RGBA components from 0 to 1, or a pattern that tiles an image (then the
// components are unused and the image supplies colour and alpha).
struct CGColor {
    std::array<CGFloat, 4> components{0, 0, 0, 1};
    std::shared_ptr<NSImage> patternImage;
};

// Shared, never modified after creation; an empty pointer is "no colour".
using CGColorRef = std::shared_ptr<const CGColor>;

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha);
CGColorRef CGColorCreateWithPatternImage(std::shared_ptr<NSImage> image);

// Four RGBA components; nullptr for an empty colour.
const CGFloat* CGColorGetComponents(const CGColorRef& color);
// 0 for an empty colour, 1 for a pattern.
CGFloat CGColorGetAlpha(const CGColorRef& color);
// Same components and same pattern image (two empty colours are equal).
bool CGColorEqualToColor(const CGColorRef& a, const CGColorRef& b);

#endif
