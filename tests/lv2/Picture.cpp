/*
 * Moves pixels between PNG files and opaque RGB through cairo, and counts where two pictures
 * differ. Reading flattens transparency over a grey so that a file can be compared with a window's
 * contents, which have no alpha.
 */
#include "Picture.h"

#include <cairo.h>

#include <cstdlib>

namespace Quavelle::Test {

Picture::Picture(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height)) {}

std::optional<Picture> Picture::readFlattened(const std::filesystem::path& path,
                                              std::uint8_t backgroundGrey) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns a surface object even on failure, so the status tells and the surface is
    // destroyed on this path too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Premultiplied ARGB: the grey shows through by what the alpha leaves.
    cairo_surface_flush(surface);
    Picture picture(cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height(); ++y) {
        // Rows are found by stride, as cairo may pad them beyond four bytes a pixel.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t argb = row[x];
            const int uncovered = 255 - int(argb >> 24);
            auto channel = [&](int shift) {
                const int premultiplied = int((argb >> shift) & 0xff);
                // Adding 127 rounds the division to the nearest level. With alpha 128, a channel
                // of 100 and grey 51, the grey adds (51 * 127 + 127) / 255 = 25, giving 125. An
                // opaque pixel stays as it is and a clear one becomes the grey.
                return std::uint8_t(premultiplied + (backgroundGrey * uncovered + 127) / 255);
            };
            picture.set(x, y, {channel(16), channel(8), channel(0)});
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

bool Picture::writePNG(const std::filesystem::path& path) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const RGB8 p = at(x, y);
            row[x] = std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b;
        }
    }
    // Cairo has to be told that the pixels were changed behind its back before it reads them.
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

int differingPixels(const Picture& a, const Picture& b, int tolerance) {
    // Different sizes count as the larger area, so an empty picture against 400 x 640 gives
    // 256000.
    if (a.width() != b.width() || a.height() != b.height())
        return std::max(a.width() * a.height(), b.width() * b.height());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const RGB8 p = a.at(x, y), q = b.at(x, y);
            // A pixel counts once however many channels are off, and a difference equal to the
            // tolerance still passes: with 2, a gap of 3 counts.
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                std::abs(p.b - q.b) > tolerance)
                ++differing;
        }
    return differing;
}

} // namespace Quavelle::Test
