/*
 * Holds a grid of pixels in one vector, row after row. Reading outside the grid gives a default
 * pixel and writing there does nothing.
 */
#include <AppKit/LayerBitmap.h>

#include <algorithm>

// Negative sizes become 0. The vector is sized from the two members, so they must be declared
// before it.
LayerBitmap::LayerBitmap(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

int LayerBitmap::width() const {
    return width_;
}

int LayerBitmap::height() const {
    return height_;
}

RGBA8 LayerBitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    // In a bitmap 4 wide, pixel (1, 2) is at index 9.
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void LayerBitmap::setPixel(int x, int y, RGBA8 value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = value;
}
