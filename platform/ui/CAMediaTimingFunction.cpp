/*
 * Turns a fraction of elapsed time into a fraction of progress along a cubic curve from (0, 0) to
 * (1, 1). functionWithName copies the two control points of a named curve. easedFraction then
 * finds the parameter s at which the curve's x equals the time, and returns the curve's y there.
 */
#include <QuartzCore/CAMediaTimingFunction.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

struct NamedCurve {
    std::string_view name;
    CGPoint controlPoint1;
    CGPoint controlPoint2;
};

constexpr NamedCurve kNamedCurves[] = {
    {kCAMediaTimingFunctionLinear, {0, 0}, {1, 1}},
    {kCAMediaTimingFunctionEaseIn, {0.42, 0}, {1, 1}},
    {kCAMediaTimingFunctionEaseOut, {0, 0}, {0.58, 1}},
    {kCAMediaTimingFunctionEaseInEaseOut, {0.42, 0}, {0.58, 1}},
    {kCAMediaTimingFunctionDefault, {0.25, 0.1}, {0.25, 1}},
};

// One coordinate of the curve at parameter s, with end points 0 and 1.
double bezier(double s, double c1, double c2) {
    const double r = 1 - s;
    return 3 * r * r * s * c1 + 3 * r * s * s * c2 + s * s * s;
}

// The derivative of bezier with respect to s, which the Newton step divides by.
double bezierSlope(double s, double c1, double c2) {
    const double r = 1 - s;
    return 3 * r * r * c1 + 6 * r * s * (c2 - c1) + 3 * s * s * (1 - c2);
}

} // namespace

std::shared_ptr<CAMediaTimingFunction>
CAMediaTimingFunction::functionWithName(const std::string& name) {
    for (const NamedCurve& curve : kNamedCurves) {
        if (name == curve.name) {
            auto function = alloc<CAMediaTimingFunction>();
            function->name_ = name;
            function->controlPoint1_ = curve.controlPoint1;
            function->controlPoint2_ = curve.controlPoint2;
            return function;
        }
    }
    // An unknown name gives null, so callers have to check the result.
    return nullptr;
}

const std::string& CAMediaTimingFunction::name() const {
    return name_;
}

double CAMediaTimingFunction::easedFraction(double timeFraction) const {
    // Times outside 0 to 1 are held at the nearer end; NaN and either infinity count as 0.
    const double x = std::isfinite(timeFraction) ? std::clamp(timeFraction, 0.0, 1.0) : 0.0;
    const double c1x = controlPoint1_.x, c2x = controlPoint2_.x;
    // x(s) rises monotonically for control points inside the unit square: Newton's method from
    // s = x, falling back to bisection where the slope is too flat to trust.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        // For ease-in, s = 0.5 gives x = 0.6575 and y = 0.5, so half the progress is reached after
        // about 66% of the time.
        const double error = bezier(s, c1x, c2x) - x;
        if (std::fabs(error) < 1e-12)
            return bezier(s, controlPoint1_.y, controlPoint2_.y);
        const double slope = bezierSlope(s, c1x, c2x);
        // Dividing by a slope this small would throw s far from the root.
        if (std::fabs(slope) < 1e-6)
            break;
        s = std::clamp(s - error / slope, 0.0, 1.0);
    }
    // The root stays between low and high, starting with x itself as the first probe. Sixty rounds
    // narrow the gap to about the precision of a double.
    double low = 0, high = 1;
    s = x;
    for (int i = 0; i < 60; ++i) {
        if (bezier(s, c1x, c2x) < x)
            low = s;
        else
            high = s;
        s = (low + high) / 2;
    }
    return bezier(s, controlPoint1_.y, controlPoint2_.y);
}
