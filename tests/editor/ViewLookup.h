#pragma once

#include "editor/QuavelleView.h"

#include <AppKit/NSColor.h>
#include <CoreGraphics/CGColor.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quavelle::Test {

// The nine knobs of a panel in creation order, which is also the order of its knob subviews.
std::vector<std::shared_ptr<SSKnob>> knobsOf(const QuavelleView& view);

// The strings of the text layers directly under a view's root layer, in z-order: a knob's
// caption, then its value readout when it has one.
std::vector<std::string> textsOf(const NSView& view);

std::array<CGFloat, 4> rgba(const CGColorRef& color);
std::array<CGFloat, 4> rgba(const std::shared_ptr<NSColor>& color);

// The texture layer that sits between the gradient body and the pedal image.
std::shared_ptr<CALayer> textureLayerOf(const QuavelleView& view);

} // namespace Quavelle::Test
