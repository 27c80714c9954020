#pragma once

#include <AppKit/LayerBitmap.h>

typedef struct _cairo_surface cairo_surface_t;

// Converts between LayerBitmap's straight RGBA and Cairo's premultiplied ARGB32.
class CairoBitmap {
public:
    CairoBitmap() = delete;

    // Any image surface format; it is redrawn as ARGB32 first when it is another.
    static LayerBitmap fromSurface(cairo_surface_t* surface);
    // A new ARGB32 surface the caller destroys.
    static cairo_surface_t* toSurface(const LayerBitmap& bitmap);
};
