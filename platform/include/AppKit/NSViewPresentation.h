#pragma once

#include <CoreGraphics/CGGeometry.h>

// A view's hidden state and alpha as it shows them at one moment (see NSView::presentation).
// While a hidden change is in flight the view shows, and the fade is folded into `alphaValue`.
struct NSViewPresentation {
    bool hidden = false;
    CGFloat alphaValue = 1;
};
