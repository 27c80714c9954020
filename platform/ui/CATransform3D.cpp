/*
 * Builds, combines and compares 4 by 4 transforms that act on row vectors, with the translation in
 * the last row.
 */
#include <QuartzCore/CATransform3D.h>

#include <cmath>

CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    const CGFloat length = std::sqrt(x * x + y * y + z * z);
    // An axis of zero length has no direction, and dividing by it would give NaN.
    if (length == 0)
        return CATransform3DIdentity;
    x /= length;
    y /= length;
    z /= length;
    const CGFloat c = std::cos(angle);
    const CGFloat s = std::sin(angle);
    const CGFloat t = 1 - c;
    CATransform3D r;
    r.m11 = c + t * x * x;
    // A quarter turn about z makes m12 equal to 1, so (1, 0) goes to (0, 1).
    r.m12 = t * x * y + s * z;
    r.m13 = t * x * z - s * y;
    r.m21 = t * x * y - s * z;
    r.m22 = c + t * y * y;
    r.m23 = t * y * z + s * x;
    r.m31 = t * x * z + s * y;
    r.m32 = t * y * z - s * x;
    r.m33 = c + t * z * z;
    return r;
}

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz) {
    // Members not named here take the struct's default values, which must be the identity's for a
    // pure translation.
    return {.m41 = tx, .m42 = ty, .m43 = tz};
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
    return {.m11 = sx, .m22 = sy, .m33 = sz};
}

CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
    // Reads the members as 16 consecutive numbers, row by row, so their order in the struct
    // matters.
    const CGFloat* m = &a.m11;
    const CGFloat* n = &b.m11;
    CATransform3D r;
    CGFloat* out = &r.m11;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            CGFloat sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[row * 4 + k] * n[k * 4 + col];
            // The first transform applies first: doubling and then moving by 10 takes x = 3 to 16.
            out[row * 4 + col] = sum;
        }
    return r;
}

bool CATransform3DIsIdentity(const CATransform3D& t) {
    return t == CATransform3DIdentity;
}

bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b) {
    return a == b;
}
