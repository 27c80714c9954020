#pragma once

typedef struct _cairo_surface cairo_surface_t;

// Blurs an A8 image surface in place with three box passes per axis, which approximates a
// Gaussian of the given standard deviation in pixels.
class ShadowBlur {
public:
    ShadowBlur() = delete;

    static void blurAlpha(cairo_surface_t* alphaSurface, double sigma);
};
