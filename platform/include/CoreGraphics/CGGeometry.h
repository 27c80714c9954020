#pragma once

// Points, sizes and rectangles in points. The origin is the bottom-left corner and y grows
// upwards everywhere in the toolkit; no view or layer is flipped.

typedef double CGFloat;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    friend bool operator==(const CGRect&, const CGRect&) = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};

constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) {
    return {x, y};
}
constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) {
    return {width, height};
}
constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return {{x, y}, {width, height}};
}

constexpr CGFloat CGRectGetMinX(CGRect r) {
    return r.origin.x;
}
constexpr CGFloat CGRectGetMinY(CGRect r) {
    return r.origin.y;
}
constexpr CGFloat CGRectGetMidX(CGRect r) {
    return r.origin.x + r.size.width * 0.5;
}
constexpr CGFloat CGRectGetMidY(CGRect r) {
    return r.origin.y + r.size.height * 0.5;
}
constexpr CGFloat CGRectGetMaxX(CGRect r) {
    return r.origin.x + r.size.width;
}
constexpr CGFloat CGRectGetMaxY(CGRect r) {
    return r.origin.y + r.size.height;
}
constexpr CGFloat CGRectGetWidth(CGRect r) {
    return r.size.width;
}
constexpr CGFloat CGRectGetHeight(CGRect r) {
    return r.size.height;
}

// Half-open in both axes: [minX, maxX) x [minY, maxY), so neighbouring rectangles never both
// contain a point on their shared edge.
constexpr bool CGRectContainsPoint(CGRect r, CGPoint p) {
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) &&
           p.y < CGRectGetMaxY(r);
}
constexpr bool CGRectEqualToRect(CGRect a, CGRect b) {
    return a == b;
}
constexpr bool CGPointEqualToPoint(CGPoint a, CGPoint b) {
    return a == b;
}
constexpr bool CGSizeEqualToSize(CGSize a, CGSize b) {
    return a == b;
}
