// Build-time tool: writes the bundle's pedal picture and the picture of its LED switched off, at
// twice their point size, so they stay crisp on high-density screens.
#include "PedalArtwork.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PEDAL.png LED_OFF.png\n", argv[0]);
        return 2;
    }
    constexpr double kScale = 2.0;
    const Quavelle::PedalArtwork artwork;
    if (!artwork.writePng(argv[1], kScale)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!artwork.writeLedOffPng(argv[2], kScale)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
