/*
 * Copies pixels between LayerBitmap and Cairo image surfaces, dividing colour by alpha on the way
 * in and multiplying by it on the way out. Both directions flush the surface before touching its
 * memory and step through rows by Cairo's stride. Eight-bit rounding means that faint colours may
 * not survive a round trip exactly.
 */
#include "ui/CairoBitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

namespace {

// Cairo's ARGB32 is premultiplied and stored as native-endian 32-bit words.
RGBA8 fromPremultiplied(std::uint32_t word) {
    const std::uint32_t a = word >> 24;
    // Full transparency keeps no colour to recover, and the division below needs a non-zero alpha.
    if (a == 0)
        return {};
    auto straight = [a](std::uint32_t c) {
        // Adding half of alpha rounds to the nearest value: 64 at alpha 128 becomes 128. The cap
        // covers a channel larger than its alpha.
        return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return {straight((word >> 16) & 0xff), straight((word >> 8) & 0xff), straight(word & 0xff),
            static_cast<std::uint8_t>(a)};
}

std::uint32_t toPremultiplied(RGBA8 p) {
    // Adding 127 rounds to the nearest value: 128 at alpha 128 becomes 64.
    auto premultiplied = [&p](std::uint32_t c) { return (c * p.a + 127) / 255; };
    return (std::uint32_t{p.a} << 24) | (premultiplied(p.r) << 16) | (premultiplied(p.g) << 8) |
           premultiplied(p.b);
}

} // namespace

LayerBitmap CairoBitmap::fromSurface(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    cairo_surface_t* argb = surface;
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    // Finishes any pending drawing, so that the memory read below is up to date.
    cairo_surface_flush(argb);
    LayerBitmap bitmap(width, height);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    const int stride = cairo_image_surface_get_stride(argb);
    // A surface without pixel data leaves the bitmap as it was constructed.
    for (int y = 0; y < height && data; ++y) {
        // The stride counts bytes and may exceed four per pixel, so it is added before the cast to
        // words.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, fromPremultiplied(row[x]));
    }
    // Destroys the temporary copy only; the caller's surface stays the caller's.
    if (argb != surface)
        cairo_surface_destroy(argb);
    return bitmap;
}

cairo_surface_t* CairoBitmap::toSurface(const LayerBitmap& bitmap) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height());
    // A failed surface is returned too, so the caller can read its status and still has to destroy
    // it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < bitmap.width(); ++x)
            row[x] = toPremultiplied(bitmap.pixel(x, y));
    }
    // Cairo must be told of pixels written directly, or it may go on using what it had cached.
    cairo_surface_mark_dirty(surface);
    return surface;
}
