#include "ui/CairoBitmap.h"
#include "ui/LayerPainter.h"

#include <AppKit/LayerRenderer.h>
#include <AppKit/NSView.h>
#include <AppKit/PNGFile.h>

#include <cairo.h>

#include <cmath>

namespace {

bool usableScale(CGFloat scale) {
    return std::isfinite(scale) && scale > 0;
}

} // namespace

void LayerRenderer::renderView(const NSView& view, cairo_t* cr, CGFloat scale) {
    if (!cr || !usableScale(scale))
        return;
    cairo_save(cr);
    // The one flip from the toolkit's y-up points to Cairo's y-down pixels.
    cairo_translate(cr, 0, view.frame().size.height * scale);
    cairo_scale(cr, scale, -scale);
    cairo_translate(cr, -view.frame().origin.x, -view.frame().origin.y);
    LayerPainter(cr, scale).paintView(view);
    cairo_restore(cr);
}

LayerBitmap LayerRenderer::renderViewToBitmap(const NSView& view, CGFloat scale) {
    if (!usableScale(scale))
        return LayerBitmap(0, 0);
    const int width = static_cast<int>(std::ceil(view.frame().size.width * scale));
    const int height = static_cast<int>(std::ceil(view.frame().size.height * scale));
    if (width <= 0 || height <= 0)
        return LayerBitmap(0, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return LayerBitmap(0, 0);
    }
    cairo_t* cr = cairo_create(surface);
    renderView(view, cr, scale);
    cairo_destroy(cr);
    LayerBitmap bitmap = CairoBitmap::fromSurface(surface);
    cairo_surface_destroy(surface);
    return bitmap;
}

bool LayerRenderer::writeViewPNG(const NSView& view, const std::string& path, CGFloat scale) {
    return PNGFile::write(renderViewToBitmap(view, scale), path);
}
