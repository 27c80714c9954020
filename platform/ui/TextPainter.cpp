/*
 * Lays out a layer's string as one paragraph with Pango and paints it into the layer's bounds.
 * paint turns the y-up layer space into a y-down one, then calls drawLine either on the target
 * itself, when the scales match, or on an offscreen image at the layer's own scale that is
 * resampled onto the target. drawLine works in points in both cases.
 */
#include "ui/TextPainter.h"

#include <AppKit/NSFont.h>
#include <QuartzCore/CATextLayer.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

void TextPainter::paint(cairo_t* cr, const CATextLayer& layer, CGFloat deviceScale) {
    const CGRect bounds = layer.bounds();
    if (layer.string().empty() || !layer.foregroundColor() || bounds.size.width <= 0 ||
        bounds.size.height <= 0)
        return;
    const CGFloat contentsScale = layer.contentsScale() > 0 ? layer.contentsScale() : 1;
    cairo_save(cr);
    // Moving to the top edge and then flipping y puts the origin at the top-left corner: with
    // origin y 10 and height 20, local y 0 lands at 30 and local y 20 at 10.
    cairo_translate(cr, bounds.origin.x, bounds.origin.y + bounds.size.height);
    cairo_scale(cr, 1, -1);
    if (std::fabs(contentsScale - deviceScale) < 1e-9) {
        cairo_rectangle(cr, 0, 0, bounds.size.width, bounds.size.height);
        cairo_clip(cr);
        drawLine(cr, layer);
    } else {
        // Rounded up so that a fractional size keeps its last pixels: 10.2 points at scale 2 need
        // 21.
        const int width = static_cast<int>(std::ceil(bounds.size.width * contentsScale));
        const int height = static_cast<int>(std::ceil(bounds.size.height * contentsScale));
        cairo_surface_t* backing = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* bc = cairo_create(backing);
        cairo_scale(bc, contentsScale, contentsScale);
        drawLine(bc, layer);
        cairo_destroy(bc);
        cairo_scale(cr, 1 / contentsScale, 1 / contentsScale);
        cairo_set_source_surface(cr, backing, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_fill(cr);
        cairo_surface_destroy(backing);
    }
    cairo_restore(cr);
}

void TextPainter::drawLine(cairo_t* cr, const CATextLayer& layer) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Unhinted metrics scale linearly, so every backing scale lays out the same line.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // Pango caches layout results, so it must be told that the context's options changed.
    pango_layout_context_changed(layout);

    const auto font = layer.font() ? layer.font() : NSFont::systemFontOfSize(layer.fontSize());
    PangoFontDescription* description =
        pango_font_description_from_string(font->fontDescription().c_str());
    // The absolute size replaces any size in the description string and is not scaled by the font
    // resolution.
    pango_font_description_set_absolute_size(description, layer.fontSize() * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    if (font->monospacedDigits()) {
        PangoAttrList* attributes = pango_attr_list_new();
        // Tabular figures share one width, where the font has them, so a changing number doesn't
        // shift sideways.
        pango_attr_list_insert(attributes, pango_attr_font_features_new("tnum=1"));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, layer.string().c_str(), -1);

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double textWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    const double textLeft = static_cast<double>(logical.x) / PANGO_SCALE;
    const double width = layer.bounds().size.width;
    // Other modes keep x at 0. At width 100 and text width 40, centre gives 30 and right gives 60;
    // wider text gets a negative x and starts left of the bounds.
    double x = 0;
    if (layer.alignmentMode() == kCAAlignmentCenter)
        x = (width - textWidth) * 0.5;
    else if (layer.alignmentMode() == kCAAlignmentRight)
        x = width - textWidth;

    const CGFloat* rgba = layer.foregroundColor()->components.data();
    cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
    // Subtracting the logical left edge puts that edge, not the layout's origin, at x.
    cairo_move_to(cr, x - textLeft, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}
