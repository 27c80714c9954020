#pragma once

#include <CoreFoundation/CFDate.h>
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <QuartzCore/CALayerPresentation.h>

#include <optional>

typedef struct _cairo cairo_t;
class CAGradientLayer;
class CALayer;
class NSView;

// Paints views and layers into a Cairo context whose user space is the superview's (or
// superlayer's) coordinates in points, y up; `scale` is its pixels per point, for rasters.
// With a time, each object as it is presented then (transitions part way); without, its model
// values.
class LayerPainter {
public:
    LayerPainter(cairo_t* cr, CGFloat scale, std::optional<CFTimeInterval> time);

    void paintView(const NSView& view);
    // `hostView`, when set, is the view whose root layer this is; its subviews are painted
    // in front of the layer's sublayers, as their layers would be.
    void paintLayer(const CALayer& layer, const NSView* hostView);

private:
    void paintContent(const CALayer& layer, const CALayerPresentation& shown,
                      const NSView* hostView);
    void paintWithShadow(const CALayer& layer, const CALayerPresentation& shown,
                         const NSView* hostView, double opacity);
    void paintBackground(const CALayer& layer, const CALayerPresentation& shown);
    void paintGradient(const CAGradientLayer& layer);
    void paintContents(const CALayer& layer);
    void paintBorder(const CALayer& layer, const CALayerPresentation& shown);
    void traceRoundedRect(CGRect rect, CGFloat radius);
    // Solid colours as they are; pattern colours tile their image from `tileOrigin`.
    void setSource(const CGColorRef& color, CGPoint tileOrigin);

    cairo_t* cr_;
    CGFloat scale_;
    std::optional<CFTimeInterval> time_;
};
