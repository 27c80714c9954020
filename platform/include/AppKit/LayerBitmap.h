#ifndef QUAVELLE_LAYERBITMAP_H
#define QUAVELLE_LAYERBITMAP_H

// An RGBA image with straight (not premultiplied) 8-bit components, rows from the top as in
// an image file. What the renderer produces and what tests look at.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RGBA8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const RGBA8&, const RGBA8&) = default;
};

class LayerBitmap {
public:
    LayerBitmap(int width, int height);

    // nothing when the file is missing or not a readable PNG.
    static std::optional<LayerBitmap> readPNG(const std::string& path);
    // Writes through a temporary file beside `path` and renames it, so no half-written file is
    // left behind; false on failure.
    bool writePNG(const std::string& path) const;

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

#endif
