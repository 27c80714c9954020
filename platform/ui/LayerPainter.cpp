/*
 * Paints a tree of views and layers into a Cairo context, either as stored or as it looks at a
 * given time. A view with a layer passes to paintLayer, and paintContent returns to paintView for
 * that view's subviews, so the two recurse together. Each level moves the origin to its own
 * coordinates between a save and a restore. Partly transparent levels are painted into a group and
 * composited once. The y axis is taken to point upwards, so images and pattern tiles, whose rows
 * run downwards, are flipped.
 */
#include "ui/LayerPainter.h"

#include "ui/ShadowBlur.h"
#include "ui/TextPainter.h"

#include <AppKit/NSImage.h>
#include <AppKit/NSView.h>
#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CATextLayer.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double clampUnit(double value) {
    // NaN and the infinities count as 0, since clamp would let NaN through.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0;
}

CGRect fittedRect(CGRect bounds, NSSize image, const std::string& gravity) {
    if (image.width <= 0 || image.height <= 0 || gravity == kCAGravityResize)
        return bounds;
    // A 100 by 50 image in 200 by 200 bounds has ratios 2 and 4: fitting gives 200 by 100, and
    // filling gives 400 by 200, which reaches past the bounds. Any gravity not handled here
    // stretches like a plain resize.
    const double sx = bounds.size.width / image.width;
    const double sy = bounds.size.height / image.height;
    double factor = 1;
    if (gravity == kCAGravityResizeAspect)
        factor = std::min(sx, sy);
    else if (gravity == kCAGravityResizeAspectFill)
        factor = std::max(sx, sy);
    else if (gravity != kCAGravityCenter)
        return bounds;
    const double width = image.width * factor;
    const double height = image.height * factor;
    return CGRectMake(CGRectGetMidX(bounds) - width * 0.5, CGRectGetMidY(bounds) - height * 0.5,
                      width, height);
}

} // namespace

// The context is borrowed and is not scaled here. The scale serves to choose the resolution of
// text, images and pattern tiles, so it should match the scaling the context already carries.
LayerPainter::LayerPainter(cairo_t* cr, CGFloat scale, std::optional<CFTimeInterval> time)
    : cr_(cr), scale_(scale), time_(time) {}

void LayerPainter::paintView(const NSView& view) {
    const NSViewPresentation shown = view.presentation(time_);
    if (shown.hidden)
        return;
    const double alpha = clampUnit(shown.alphaValue);
    if (alpha <= 0)
        return;
    cairo_save(cr_);
    cairo_translate(cr_, view.frame().origin.x, view.frame().origin.y);
    // With a group, overlapping subviews fade as one picture. Fading each by itself would let the
    // lower ones show through.
    if (alpha < 1)
        cairo_push_group(cr_);
    if (auto layer = view.wantsLayer() ? view.layer() : nullptr) {
        paintLayer(*layer, &view);
    } else {
        // Without a layer the view draws nothing of its own, only its subviews in order, the last
        // on top.
        for (const auto& subview : view.subviews())
            paintView(*subview);
    }
    if (alpha < 1) {
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, alpha);
    }
    cairo_restore(cr_);
}

void LayerPainter::paintLayer(const CALayer& layer, const NSView* hostView) {
    const CALayerPresentation shown = layer.presentation(time_);
    if (shown.hidden)
        return;
    const double opacity = clampUnit(shown.opacity);
    if (opacity <= 0)
        return;
    const CGRect bounds = layer.bounds();
    const CATransform3D t = layer.transform();
    cairo_matrix_t transform;
    // Takes the flat part of the transform; depth and perspective have no effect. Cairo's argument
    // order matches the row-vector layout, with m41 and m42 as the translation.
    cairo_matrix_init(&transform, t.m11, t.m12, t.m21, t.m22, t.m41, t.m42);
    // The inversion overwrites its argument, so it is tried on a copy.
    cairo_matrix_t inverse = transform;
    // A singular transform (a zero scale) shows nothing, and would break the context.
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
        return;

    cairo_save(cr_);
    // Read from the last step back: the bounds' centre goes to the origin, is transformed there,
    // then lands on the position. Scaling and rotation therefore turn about the centre. With no
    // transform, position (50, 40) and bounds of 20 by 10 put the corner at (40, 35), as
    // CALayer::frame does.
    cairo_translate(cr_, layer.position().x, layer.position().y);
    cairo_transform(cr_, &transform);
    cairo_translate(cr_, -CGRectGetMidX(bounds), -CGRectGetMidY(bounds));
    const bool shadow = shown.shadowOpacity > 0 && CGColorGetAlpha(shown.shadowColor) > 0;
    // The shadow path applies the opacity itself, so that shadow and content fade together.
    if (shadow) {
        paintWithShadow(layer, shown, hostView, opacity);
    } else if (opacity < 1) {
        cairo_push_group(cr_);
        paintContent(layer, shown, hostView);
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, opacity);
    } else {
        paintContent(layer, shown, hostView);
    }
    cairo_restore(cr_);
}

void LayerPainter::paintContent(const CALayer& layer, const CALayerPresentation& shown,
                                const NSView* hostView) {
    // Later steps cover earlier ones, so this order is the stacking order: background, gradient,
    // text, image, sublayers, subviews, border.
    paintBackground(layer, shown);
    if (auto gradient = dynamic_cast<const CAGradientLayer*>(&layer))
        paintGradient(*gradient);
    if (auto text = dynamic_cast<const CATextLayer*>(&layer))
        TextPainter::paint(cr_, *text, scale_);
    paintContents(layer);
    // Sublayers get no host view; passing it on would paint the subviews again for every sublayer.
    for (const auto& sublayer : layer.sublayers())
        paintLayer(*sublayer, nullptr);
    if (hostView)
        for (const auto& subview : hostView->subviews())
            paintView(*subview);
    // The platform draws the border above the contents and the sublayers.
    paintBorder(layer, shown);
}

// The shadow is the blurred alpha of everything the layer draws, sublayers included, in the
// shadow colour, offset and blurred in the layer's own (possibly rotated) space.
void LayerPainter::paintWithShadow(const CALayer& layer, const CALayerPresentation& shown,
                                   const NSView* hostView, double opacity) {
    // The recording gets the same matrix as the target, so everything in it, and the extents
    // measured below, is in device pixels.
    cairo_matrix_t deviceFromUser;
    cairo_get_matrix(cr_, &deviceFromUser);
    // Null extents leave the recording unbounded, so sublayers reaching outside the bounds also
    // cast a shadow.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rc = cairo_create(recording);
    cairo_set_matrix(rc, &deviceFromUser);
    // Calls paintContent rather than paintLayer: the transform is already in the matrix, and the
    // opacity is applied once at the end.
    LayerPainter(rc, scale_, time_).paintContent(layer, shown, hostView);
    cairo_destroy(rc);

    double x, y, width, height;
    cairo_recording_surface_ink_extents(recording, &x, &y, &width, &height);
    // A layer that drew nothing has nothing to cast a shadow, and an empty mask is avoided.
    if (width > 0 && height > 0) {
        double dx = layer.shadowOffset().width;
        double dy = layer.shadowOffset().height;
        // Transforms the offset as a distance, without the translation, so the shadow turns with
        // the layer.
        cairo_matrix_transform_distance(&deviceFromUser, &dx, &dy);
        // The square root of the determinant is the average scale: 2 by 2 gives 2, and 2 by 8
        // gives 4. An unevenly scaled layer still gets one round blur.
        const double linearScale = std::sqrt(std::fabs(deviceFromUser.xx * deviceFromUser.yy -
                                                       deviceFromUser.xy * deviceFromUser.yx));
        // The platform's shadow radius is about two standard deviations of its blur.
        const double sigma = std::max(0.0, shown.shadowRadius) * linearScale * 0.5;
        // Leaves room for the blur to fade out on each side: radius 4 at scale 2 gives a sigma of
        // 4 and a pad of 14.
        const int pad = static_cast<int>(std::ceil(3 * sigma)) + 2;
        const int x0 = static_cast<int>(std::floor(x)) - pad;
        const int y0 = static_cast<int>(std::floor(y)) - pad;
        // Rounds outwards to whole pixels: ink from 10.3 to 30.3 with a pad of 14 starts at -4 and
        // is 49 wide.
        const int maskWidth = static_cast<int>(std::ceil(x + width)) + pad - x0;
        const int maskHeight = static_cast<int>(std::ceil(y + height)) + pad - y0;
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, maskWidth, maskHeight);
        cairo_t* mc = cairo_create(mask);
        // Shifts the recording so that device pixel (x0, y0) falls on the mask's first pixel. The
        // A8 mask keeps only its alpha.
        cairo_set_source_surface(mc, recording, -x0, -y0);
        cairo_paint(mc);
        cairo_destroy(mc);
        ShadowBlur::blurAlpha(mask, sigma);

        if (opacity < 1)
            cairo_push_group(cr_);
        cairo_save(cr_);
        // The mask and the recording are already in device pixels, so the layer's matrix must not
        // apply to them a second time.
        cairo_identity_matrix(cr_);
        // Not null here: paintLayer takes this path only when the shadow colour's alpha is above
        // 0, and a null colour has alpha 0.
        const CGFloat* rgba = CGColorGetComponents(shown.shadowColor);
        cairo_set_source_rgba(cr_, rgba[0], rgba[1], rgba[2],
                              clampUnit(rgba[3]) * clampUnit(shown.shadowOpacity));
        // The shadow goes down first, so the layer's own drawing covers it.
        cairo_mask_surface(cr_, mask, x0 + dx, y0 + dy);
        cairo_set_source_surface(cr_, recording, 0, 0);
        // Bounded by the ink: painting an unbounded recording would leave an enclosing recording
        // (a shadowed layer inside a shadowed layer) without ink extents, so it would draw nothing.
        // Whole pixels, so the edge of the ink is not antialiased a second time.
        cairo_rectangle(cr_, std::floor(x), std::floor(y), std::ceil(x + width) - std::floor(x),
                        std::ceil(y + height) - std::floor(y));
        cairo_fill(cr_);
        cairo_restore(cr_);
        if (opacity < 1) {
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, opacity);
        }
        cairo_surface_destroy(mask);
    }
    cairo_surface_destroy(recording);
}

void LayerPainter::paintBackground(const CALayer& layer, const CALayerPresentation& shown) {
    if (!shown.backgroundColor)
        return;
    traceRoundedRect(layer.bounds(), layer.cornerRadius());
    // Pattern tiles start at the bounds' origin, so they move with the layer.
    setSource(shown.backgroundColor, layer.bounds().origin);
    cairo_fill(cr_);
}

void LayerPainter::paintGradient(const CAGradientLayer& layer) {
    const auto& colors = layer.colors();
    if (colors.empty())
        return;
    const CGRect b = layer.bounds();
    // Gradient points are fractions of the bounds: (0.5, 0) in bounds of 200 by 100 at the origin
    // is (100, 0).
    auto unitToLayer = [&b](CGPoint p) {
        return CGPointMake(b.origin.x + p.x * b.size.width, b.origin.y + p.y * b.size.height);
    };
    const CGPoint start = unitToLayer(layer.startPoint());
    const CGPoint end = unitToLayer(layer.endPoint());
    cairo_pattern_t* pattern = nullptr;
    if (layer.type() == kCAGradientLayerRadial) {
        // The start point is the centre, and the end point sets the radius along each axis, so the
        // gradient may be an ellipse. A zero radius would divide by zero below, so nothing is
        // painted then.
        const double rx = std::fabs(end.x - start.x);
        const double ry = std::fabs(end.y - start.y);
        if (rx <= 0 || ry <= 0)
            return;
        pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_matrix_t unitCircle;
        // Maps layer points onto the unit circle: with the centre at x = 100 and a radius of 50, x
        // = 150 becomes 1, the rim.
        cairo_matrix_init(&unitCircle, 1 / rx, 0, 0, 1 / ry, -start.x / rx, -start.y / ry);
        cairo_pattern_set_matrix(pattern, &unitCircle);
    } else {
        pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    }
    const auto& locations = layer.locations();
    // Locations count only when there is one for each colour. Otherwise the stops are spread
    // evenly, three colours at 0, 0.5 and 1; a single colour sits at 0, which avoids dividing by
    // zero.
    const bool useLocations = locations.size() == colors.size();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const double offset = useLocations ? clampUnit(locations[i])
                              : colors.size() == 1
                                  ? 0.0
                                  : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        const CGFloat* rgba = CGColorGetComponents(colors[i]);
        // A null colour becomes a transparent stop, so the gradient fades out there instead of
        // closing the gap.
        if (rgba)
            cairo_pattern_add_color_stop_rgba(pattern, offset, rgba[0], rgba[1], rgba[2], rgba[3]);
        else
            cairo_pattern_add_color_stop_rgba(pattern, offset, 0, 0, 0, 0);
    }
    // The end colours carry on past the first and last stops, filling the rest of the shape.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    traceRoundedRect(b, layer.cornerRadius());
    cairo_set_source(cr_, pattern);
    cairo_fill(cr_);
    // The context holds its own reference to its source, so this one can be dropped.
    cairo_pattern_destroy(pattern);
}

void LayerPainter::paintContents(const CALayer& layer) {
    const auto image = layer.contents();
    if (!image || image->size().width <= 0 || image->size().height <= 0)
        return;
    const CGRect target = fittedRect(layer.bounds(), image->size(), layer.contentsGravity());
    if (target.size.width <= 0 || target.size.height <= 0)
        return;
    // Rasterise at the size it is shown, so drawn images stay sharp when enlarged.
    const double rasterScale = scale_ * std::max(target.size.width / image->size().width,
                                                 target.size.height / image->size().height);
    cairo_surface_t* raster = image->surfaceAtScale(rasterScale);
    // Scaling by the raster's real size makes it fill the target exactly, even where its size was
    // rounded to whole pixels.
    const int pixelsWide = cairo_image_surface_get_width(raster);
    const int pixelsHigh = cairo_image_surface_get_height(raster);
    cairo_save(cr_);
    // Starts at the target's top-left corner and flips y: in a target 50 high, a raster of 100
    // rows has row 0 at the top and ends 50 lower.
    cairo_translate(cr_, target.origin.x, target.origin.y + target.size.height);
    cairo_scale(cr_, target.size.width / pixelsWide, -target.size.height / pixelsHigh);
    cairo_set_source_surface(cr_, raster, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr_, 0, 0, pixelsWide, pixelsHigh);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void LayerPainter::paintBorder(const CALayer& layer, const CALayerPresentation& shown) {
    const CGFloat width = layer.borderWidth();
    if (!(width > 0) || !shown.borderColor)
        return;
    // The border lies inside the bounds.
    const CGRect b = layer.bounds();
    // Cairo centres a stroke on its path, so the path is inset by half the width. A width of 4 in
    // 100 by 50 gives a path of 96 by 46, and the stroke's outer edge lies on the bounds.
    const CGRect inset = CGRectMake(b.origin.x + width * 0.5, b.origin.y + width * 0.5,
                                    b.size.width - width, b.size.height - width);
    // A border wider than the layer leaves no room for a path and is not drawn.
    if (inset.size.width < 0 || inset.size.height < 0)
        return;
    // Takes half the width off the radius so that the outer edge keeps the layer's own: radius 10
    // with width 4 traces 8, and the stroke adds 2.
    traceRoundedRect(inset, std::max(0.0, layer.cornerRadius() - width * 0.5));
    setSource(shown.borderColor, b.origin);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void LayerPainter::traceRoundedRect(CGRect rect, CGFloat radius) {
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    const double w = rect.size.width;
    const double h = rect.size.height;
    // Corners may not overlap, so the radius is held to half the shorter side: 30 in a 100 by 20
    // rectangle becomes 10.
    const double r = std::clamp(radius, 0.0, std::min(w, h) * 0.5);
    // Drops any path left in the context, which would otherwise be painted along with this one.
    cairo_new_path(cr_);
    if (!(r > 0)) {
        cairo_rectangle(cr_, x, y, w, h);
        return;
    }
    // Cairo joins each arc to the end of the one before with a straight line, so these four arcs
    // also make the sides.
    cairo_arc(cr_, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr_, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr_, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr_);
}

void LayerPainter::setSource(const CGColorRef& color, CGPoint tileOrigin) {
    // The colour must not be null; both callers check that first.
    if (!color->pattern) {
        const auto& c = color->components;
        cairo_set_source_rgba(cr_, c[0], c[1], c[2], c[3]);
        return;
    }
    const CGSize tileSize = color->pattern->tileSize();
    // A tile without area paints as transparent. Returning with no source set would reuse the
    // previous colour.
    if (!(tileSize.width > 0) || !(tileSize.height > 0)) {
        cairo_set_source_rgba(cr_, 0, 0, 0, 0);
        return;
    }
    cairo_surface_t* tile = color->pattern->tileAtScale(scale_);
    // Measured from the tile itself: 16 points drawn as 32 pixels gives 2, whatever scale was
    // asked for.
    const double pixelsPerPoint = cairo_image_surface_get_width(tile) / tileSize.width;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // The tile's bottom-left corner sits at tileOrigin; its pixel rows run downwards.
    cairo_matrix_t tileFromUser;
    // Cairo wants the map from user space to tile pixels. For a tile 8 points high at 2 pixels a
    // point with its origin at 0, y = 0 maps to row 16, the bottom edge, and y = 8 to row 0.
    cairo_matrix_init(&tileFromUser, pixelsPerPoint, 0, 0, -pixelsPerPoint,
                      -pixelsPerPoint * tileOrigin.x,
                      pixelsPerPoint * (tileSize.height + tileOrigin.y));
    cairo_pattern_set_matrix(pattern, &tileFromUser);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
}
