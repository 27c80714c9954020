#pragma once

// Draws a view tree with Cairo: each visible view's root layer with its sublayers, then its
// subviews, in order. Backing scale S draws one point as S x S pixels. Works on any Cairo
// context (an image today, a window's surface later).

#include <AppKit/LayerBitmap.h>
#include <CoreGraphics/CGGeometry.h>

#include <memory>
#include <string>

typedef struct _cairo cairo_t;
class NSView;

class LayerRenderer {
public:
    LayerRenderer() = delete;

    // Draws the view's bounds into `cr`, whose user space is in device pixels with y down: the
    // view's top-left corner lands on the current origin and it covers width*S x height*S.
    static void renderView(const NSView& view, cairo_t* cr, CGFloat scale);

    // ceil(width*S) x ceil(height*S) pixels, transparent where nothing is drawn.
    static LayerBitmap renderViewToBitmap(const NSView& view, CGFloat scale);
    static bool writeViewPNG(const NSView& view, const std::string& path, CGFloat scale);
};
