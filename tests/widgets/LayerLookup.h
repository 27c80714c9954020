#pragma once

#include <CoreGraphics/CGColor.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CATransform3D.h>

#include <array>
#include <cmath>
#include <memory>

using Components = std::array<CGFloat, 4>;

// RGBA of a colour; all NaN for no colour, so that it equals nothing.
inline Components componentsOf(const CGColorRef& color) {
    const CGFloat* c = CGColorGetComponents(color);
    if (!c)
        return {NAN, NAN, NAN, NAN};
    return {c[0], c[1], c[2], c[3]};
}

// Where a layer's upright direction (0, 1) points after its transform: for the knob body, the
// direction of the pointer bar.
inline CGPoint upAfter(const CATransform3D& t) {
    return CGPointMake(t.m21, t.m22);
}

template <class Layer> std::shared_ptr<Layer> sublayerAs(const CALayer& parent, std::size_t index) {
    if (index >= parent.sublayers().size())
        return nullptr;
    return std::dynamic_pointer_cast<Layer>(parent.sublayers()[index]);
}
