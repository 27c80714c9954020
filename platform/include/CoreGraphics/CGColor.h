#pragma once

#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGPattern.h>

#include <array>
#include <memory>

// An immutable colour: RGBA components from 0 to 1, or a pattern that repeats a tile (then the
// components are unused and the tile supplies colour and alpha).
struct CGColor {
    std::array<CGFloat, 4> components{0, 0, 0, 1};
    CGPatternRef pattern;
};

// Shared, never modified after creation; an empty pointer is "no colour".
using CGColorRef = std::shared_ptr<const CGColor>;

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha);
CGColorRef CGColorCreateWithPattern(CGPatternRef pattern);

// Four RGBA components; nullptr for an empty colour.
const CGFloat* CGColorGetComponents(const CGColorRef& color);
// 0 for an empty colour, 1 for a pattern.
CGFloat CGColorGetAlpha(const CGColorRef& color);
// Same components and same pattern (two empty colours are equal).
bool CGColorEqualToColor(const CGColorRef& a, const CGColorRef& b);
