#pragma once

#include <CoreGraphics/CGGeometry.h>

typedef struct _cairo cairo_t;
class CATextLayer;

// Draws a text layer's string with Pango into its bounds, in the layer's y-up coordinates.
class TextPainter {
public:
    TextPainter() = delete;

    // `deviceScale` is the pixels per point of `cr`; when the layer's contentsScale differs, the
    // text is rasterised at contentsScale and scaled, as the platform does.
    static void paint(cairo_t* cr, const CATextLayer& layer, CGFloat deviceScale);

private:
    // Into a y-down context whose origin is the top-left corner of the bounds.
    static void drawLine(cairo_t* cr, const CATextLayer& layer);
};
