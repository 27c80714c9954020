#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace Quavelle::Test {

struct RGB8 {
    std::uint8_t r = 0, g = 0, b = 0;
};

// An opaque picture, rows from the top: what a window shows, or a PNG flattened over a grey as
// the window shows a transparent picture.
class Picture {
public:
    Picture(int width, int height);
    // nullopt when the file cannot be read.
    static std::optional<Picture> readFlattened(const std::filesystem::path& path,
                                                std::uint8_t backgroundGrey);

    int width() const { return width_; }
    int height() const { return height_; }
    RGB8 at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
    void set(int x, int y, RGB8 value) { pixels_[std::size_t(y) * width_ + x] = value; }
    // For a person to look at when a comparison fails.
    bool writePNG(const std::filesystem::path& path) const;

private:
    int width_;
    int height_;
    std::vector<RGB8> pixels_;
};

// How many pixels differ by more than `tolerance` in a channel; every pixel when the sizes differ.
int differingPixels(const Picture& a, const Picture& b, int tolerance);

} // namespace Quavelle::Test
