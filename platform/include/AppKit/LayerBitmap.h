#pragma once

// An RGBA image with straight (not premultiplied) 8-bit components, rows from the top as in
// an image file. What the renderer produces and what tests look at; PNGFile reads and writes it.

#include <cstdint>
#include <vector>

struct RGBA8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const RGBA8&, const RGBA8&) = default;
};

class LayerBitmap {
public:
    LayerBitmap(int width, int height);

    int width() const;
    int height() const;
    // Row y counted from the top; transparent black outside the image.
    RGBA8 pixel(int x, int y) const;
    void setPixel(int x, int y, RGBA8 value);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<RGBA8> pixels_;
};
