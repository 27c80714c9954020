/*
 * Creates shared colours, made of either four RGBA components or a pattern, and reads and compares
 * them. A null colour is accepted: it has no components and an alpha of 0, and equals only another
 * null.
 */
#include <CoreGraphics/CGColor.h>

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    auto color = std::make_shared<CGColor>();
    color->components = {red, green, blue, alpha};
    return color;
}

CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha) {
    return CGColorCreateGenericRGB(gray, gray, gray, alpha);
}

CGColorRef CGColorCreateWithPattern(CGPatternRef pattern) {
    if (!pattern)
        return nullptr;
    auto color = std::make_shared<CGColor>();
    color->pattern = std::move(pattern);
    return color;
}

const CGFloat* CGColorGetComponents(const CGColorRef& color) {
    return color ? color->components.data() : nullptr;
}

CGFloat CGColorGetAlpha(const CGColorRef& color) {
    if (!color)
        return 0;
    // A pattern colour reports full alpha, whatever its tile draws, because its components do not
    // describe it.
    return color->pattern ? 1 : color->components[3];
}

bool CGColorEqualToColor(const CGColorRef& a, const CGColorRef& b) {
    if (!a || !b)
        return !a && !b;
    return a->components == b->components && a->pattern == b->pattern;
}
