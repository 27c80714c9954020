#pragma once

// Reads and writes LayerBitmaps as PNG files, through Cairo.

#include <AppKit/LayerBitmap.h>

#include <optional>
#include <string>
#include <vector>

class PNGFile {
public:
    PNGFile() = delete;

    // Nothing when the file is missing or not a readable PNG.
    static std::optional<LayerBitmap> read(const std::string& path);
    // Writes through a temporary file beside `path` and renames it, so no half-written file is
    // left behind; false on failure, and for an empty bitmap.
    static bool write(const LayerBitmap& bitmap, const std::string& path);
    // The bytes of the PNG file, for a caller that writes them itself; nothing on failure, and
    // for an empty bitmap.
    static std::optional<std::vector<unsigned char>> encode(const LayerBitmap& bitmap);
};
