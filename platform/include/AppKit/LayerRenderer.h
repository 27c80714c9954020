#pragma once

// Draws a view tree with Cairo: each visible view's root layer with its sublayers, then its
// subviews, in order. Backing scale S draws one point as S x S pixels. Works on any Cairo
// context (an image, a window's surface).
//
// renderView and the bitmap and PNG functions draw final states: the model values, whatever
// is in flight. The presentation functions are the opt-in for a live window: they draw the tree
// as it is presented at a time on the main run loop's clock, with the transitions of animated
// changes part way (CALayer::presentation, NSView::presentation).

#include <AppKit/LayerBitmap.h>
#include <CoreFoundation/CFDate.h>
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

    static void renderPresentation(const NSView& view, cairo_t* cr, CGFloat scale,
                                   CFTimeInterval time);
    static LayerBitmap renderPresentationToBitmap(const NSView& view, CGFloat scale,
                                                  CFTimeInterval time);
    // Whether a transition of something the tree draws (a shown view or layer, or one fading)
    // is in flight at `time`: a live window draws again until none is.
    static bool transitionsInFlight(const NSView& view, CFTimeInterval time);
};
