#pragma once

#include <CoreGraphics/CGColor.h>

// The properties of a layer that transitions move, as the layer shows them at one moment (see
// CALayer::presentation). While a hidden change is in flight the layer shows, and the fade is
// folded into `opacity`.
struct CALayerPresentation {
    bool hidden = false;
    float opacity = 1;
    CGColorRef backgroundColor;
    CGColorRef borderColor;
    CGColorRef shadowColor;
    float shadowOpacity = 0;
    CGFloat shadowRadius = 0;
};
