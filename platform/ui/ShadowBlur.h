#ifndef QUAVELLE_UI_SHADOWBLUR_H
#define QUAVELLE_UI_SHADOWBLUR_H

typedef struct _cairo_surface cairo_surface_t;

// Blurs an A8 image surface in place with three box passes per axis, which approximates a
// Gaussian of the given standard deviation in pixels.
class ShadowBlur {
public:
    ShadowBlur() = delete;

    static void blurAlpha(cairo_surface_t* alphaSurface, double sigma);
};

#endif
