/*
 * Draws a view tree through LayerPainter into a caller's Cairo context or a new bitmap, and
 * reports whether anything in that tree is still in transition. The public functions differ only
 * in the time they pass down: none draws model values, a time draws the values presented then.
 * Both bitmap paths end in the same render call as the direct ones, so pixels and orientation
 * agree. The in-flight check is a separate walk over views and layers that calls itself
 * alternately across the two kinds.
 */
#include "ui/CairoBitmap.h"
#include "ui/LayerPainter.h"

#include <AppKit/LayerRenderer.h>
#include <AppKit/NSView.h>
#include <AppKit/PNGFile.h>
#include <QuartzCore/CALayer.h>

#include <cairo.h>

#include <cmath>
#include <optional>

namespace {

// Also rejects NaN and infinity, which would otherwise reach the int casts in renderToBitmap.
bool usableScale(CGFloat scale) {
    return std::isfinite(scale) && scale > 0;
}

void render(const NSView& view, cairo_t* cr, CGFloat scale, std::optional<CFTimeInterval> time) {
    if (!cr || !usableScale(scale))
        return;
    cairo_save(cr);
    // The one flip from the toolkit's y-up points to Cairo's y-down pixels.
    cairo_translate(cr, 0, view.frame().size.height * scale);
    // Cairo applies the latest transform to points first. For a frame at (10, 20) sized 100 by 50
    // at scale 2, the corner (10, 20) lands on pixel (0, 100) and (10, 70) on (0, 0).
    cairo_scale(cr, scale, -scale);
    // paintView works in superview coordinates, so the frame origin is taken out to put the view
    // at the corner of the target.
    cairo_translate(cr, -view.frame().origin.x, -view.frame().origin.y);
    LayerPainter(cr, scale, time).paintView(view);
    cairo_restore(cr);
}

LayerBitmap renderToBitmap(const NSView& view, CGFloat scale, std::optional<CFTimeInterval> time) {
    if (!usableScale(scale))
        return LayerBitmap(0, 0);
    // Rounding up keeps a partly covered last pixel: 10.3 points at scale 1 need 11 rows. The flip
    // in render uses the unrounded height, so the spare part is at the bottom.
    const int width = static_cast<int>(std::ceil(view.frame().size.width * scale));
    const int height = static_cast<int>(std::ceil(view.frame().size.height * scale));
    if (width <= 0 || height <= 0)
        return LayerBitmap(0, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through a surface in an error state, not a null pointer, and that
    // surface still has to be released.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return LayerBitmap(0, 0);
    }
    cairo_t* cr = cairo_create(surface);
    render(view, cr, scale, time);
    cairo_destroy(cr);
    // The pixels are taken while the surface is still held, after the context has dropped its own
    // reference.
    LayerBitmap bitmap = CairoBitmap::fromSurface(surface);
    cairo_surface_destroy(surface);
    return bitmap;
}

// Walks what the painter would draw: a subtree presented hidden draws nothing, so what moves
// inside it does not count.
bool layerTransitionsInFlight(const CALayer& layer, const NSView* hostView, CFTimeInterval time);

// The view's own transitions are tested before its hidden state, so they count even when it is
// presented hidden.
bool viewTransitionsInFlight(const NSView& view, CFTimeInterval time) {
    if (view.transitionsInFlight(time))
        return true;
    if (view.presentation(time).hidden)
        return false;
    // A layer-backed view hands over completely: the layer walk visits the subviews through
    // hostView, so they are not walked here again.
    if (auto layer = view.wantsLayer() ? view.layer() : nullptr)
        return layerTransitionsInFlight(*layer, &view, time);
    for (const auto& subview : view.subviews())
        if (viewTransitionsInFlight(*subview, time))
            return true;
    return false;
}

bool layerTransitionsInFlight(const CALayer& layer, const NSView* hostView, CFTimeInterval time) {
    if (layer.transitionsInFlight(time))
        return true;
    if (layer.presentation(time).hidden)
        return false;
    // Sublayers get no host view, otherwise the same subviews would be visited once for each
    // sublayer.
    for (const auto& sublayer : layer.sublayers())
        if (layerTransitionsInFlight(*sublayer, nullptr, time))
            return true;
    if (hostView)
        for (const auto& subview : hostView->subviews())
            if (viewTransitionsInFlight(*subview, time))
                return true;
    return false;
}

} // namespace

void LayerRenderer::renderView(const NSView& view, cairo_t* cr, CGFloat scale) {
    render(view, cr, scale, std::nullopt);
}

LayerBitmap LayerRenderer::renderViewToBitmap(const NSView& view, CGFloat scale) {
    return renderToBitmap(view, scale, std::nullopt);
}

bool LayerRenderer::writeViewPNG(const NSView& view, const std::string& path, CGFloat scale) {
    return PNGFile::write(renderViewToBitmap(view, scale), path);
}

void LayerRenderer::renderPresentation(const NSView& view, cairo_t* cr, CGFloat scale,
                                       CFTimeInterval time) {
    render(view, cr, scale, time);
}

LayerBitmap LayerRenderer::renderPresentationToBitmap(const NSView& view, CGFloat scale,
                                                      CFTimeInterval time) {
    return renderToBitmap(view, scale, time);
}

bool LayerRenderer::transitionsInFlight(const NSView& view, CFTimeInterval time) {
    return viewTransitionsInFlight(view, time);
}
