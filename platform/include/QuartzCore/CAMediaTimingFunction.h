#pragma once

// The pacing of an animation: a cubic Bézier curve from (0, 0) to (1, 1) through two control
// points, mapping the fraction of the duration that has passed to the fraction of the change
// shown. The named functions have the platform's documented control points.

#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <string>

inline constexpr const char kCAMediaTimingFunctionLinear[] = "linear";
inline constexpr const char kCAMediaTimingFunctionEaseIn[] = "easeIn";
inline constexpr const char kCAMediaTimingFunctionEaseOut[] = "easeOut";
inline constexpr const char kCAMediaTimingFunctionEaseInEaseOut[] = "easeInEaseOut";
inline constexpr const char kCAMediaTimingFunctionDefault[] = "default";

class CAMediaTimingFunction : public NSObject {
public:
    // nullptr for a name that is none of the kCAMediaTimingFunction... names.
    static std::shared_ptr<CAMediaTimingFunction> functionWithName(const std::string& name);

    const std::string& name() const;

    // The fraction of the change shown once `timeFraction` of the duration has passed; both
    // run from 0 to 1, and values outside are clamped.
    double easedFraction(double timeFraction) const;

private:
    std::string name_;
    CGPoint controlPoint1_{};
    CGPoint controlPoint2_{1, 1};
};
