#include "ui/CairoBitmap.h"

#include <AppKit/LayerBitmap.h>

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

LayerBitmap::LayerBitmap(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

std::optional<LayerBitmap> LayerBitmap::readPNG(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    std::optional<LayerBitmap> bitmap;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        bitmap = CairoBitmap::fromSurface(surface);
    cairo_surface_destroy(surface);
    return bitmap;
}

bool LayerBitmap::writePNG(const std::string& path) const {
    if (width_ == 0 || height_ == 0)
        return false;
    cairo_surface_t* surface = CairoBitmap::toSurface(*this);
    std::string temporary = path + ".XXXXXX";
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

int LayerBitmap::width() const {
    return width_;
}

int LayerBitmap::height() const {
    return height_;
}

RGBA8 LayerBitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void LayerBitmap::setPixel(int x, int y, RGBA8 value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = value;
}
