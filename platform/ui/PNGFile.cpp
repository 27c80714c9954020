/*
 * Reads and writes bitmaps as PNG, to a file or to memory, with CairoBitmap converting the pixels
 * and Cairo doing the coding. Failure comes back as an empty optional or false, and each method
 * destroys the surface it obtained.
 */
#include "ui/CairoBitmap.h"

#include <AppKit/PNGFile.h>

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

std::optional<LayerBitmap> PNGFile::read(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    std::optional<LayerBitmap> bitmap;
    // A missing or damaged file yields an error surface, not null, so the destroy below suits both
    // outcomes.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        bitmap = CairoBitmap::fromSurface(surface);
    cairo_surface_destroy(surface);
    return bitmap;
}

bool PNGFile::write(const LayerBitmap& bitmap, const std::string& path) {
    if (bitmap.width() == 0 || bitmap.height() == 0)
        return false;
    cairo_surface_t* surface = CairoBitmap::toSurface(bitmap);
    // The temporary sits beside the target so that the rename stays on one file system and
    // replaces the old file in one step.
    std::string temporary = path + ".XXXXXX";
    // mkstemp overwrites the X's in place, so `temporary` then holds the real name.
    const int fd =
        cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? mkstemp(temporary.data()) : -1;
    bool written = false;
    if (fd >= 0) {
        // mkstemp makes the file private; a picture is for anyone to open.
        fchmod(fd, 0644);
        close(fd);
        written = cairo_surface_write_to_png(surface, temporary.c_str()) == CAIRO_STATUS_SUCCESS &&
                  std::rename(temporary.c_str(), path.c_str()) == 0;
        if (!written)
            std::remove(temporary.c_str());
    }
    cairo_surface_destroy(surface);
    return written;
}

std::optional<std::vector<unsigned char>> PNGFile::encode(const LayerBitmap& bitmap) {
    if (bitmap.width() == 0 || bitmap.height() == 0)
        return std::nullopt;
    cairo_surface_t* surface = CairoBitmap::toSurface(bitmap);
    std::vector<unsigned char> bytes;
    // Captures nothing, so it converts to Cairo's C callback; the vector arrives through
    // `closure`.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto& out = *static_cast<std::vector<unsigned char>*>(closure);
        out.insert(out.end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    const bool encoded =
        cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_write_to_png_stream(surface, append, &bytes) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!encoded)
        return std::nullopt;
    return bytes;
}
