#pragma once

#include <QuartzCore/CALayer.h>

#include <memory>
#include <string>
#include <vector>

inline constexpr const char kCAGradientLayerAxial[] = "axial";
inline constexpr const char kCAGradientLayerRadial[] = "radial";

// Draws its gradient over its bounds, after the background colour and under the border.
// Points are in the layer's unit square, y up: (0, 0) bottom-left, (1, 1) top-right.
// Axial: colour lines perpendicular to start->end. Radial: ellipses about the start point,
// whose radii along x and y are the distances from start to end along x and y, so end (1, 1)
// from start (0.5, 0.5) puts the last colour at the layer's edge. Beyond either end the end
// colours continue.
class CAGradientLayer : public CALayer {
public:
    static std::shared_ptr<CAGradientLayer> layer();

    const std::vector<CGColorRef>& colors() const { return colors_; }
    void setColors(std::vector<CGColorRef> colors) { assign(colors_, std::move(colors), "colors"); }
    // 0-1 per colour, ascending; empty spreads the colours evenly.
    const std::vector<CGFloat>& locations() const { return locations_; }
    void setLocations(std::vector<CGFloat> locations) {
        assign(locations_, std::move(locations), "locations");
    }
    // Default (0.5, 0)
    CGPoint startPoint() const { return startPoint_; }
    void setStartPoint(CGPoint point) { assign(startPoint_, point, "startPoint"); }
    // Default (0.5, 1)
    CGPoint endPoint() const { return endPoint_; }
    void setEndPoint(CGPoint point) { assign(endPoint_, point, "endPoint"); }
    // Default kCAGradientLayerAxial
    const std::string& type() const { return type_; }
    void setType(std::string type) { assign(type_, std::move(type), "type"); }

private:
    std::vector<CGColorRef> colors_;
    std::vector<CGFloat> locations_;
    CGPoint startPoint_{0.5, 0};
    CGPoint endPoint_{0.5, 1};
    std::string type_ = kCAGradientLayerAxial;
};
