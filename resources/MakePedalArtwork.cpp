// Build-time tool: writes the bundle's pedal picture at twice its point size, so it stays crisp
// on high-density screens.
#include "PedalArtwork.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    constexpr double kScale = 2.0;
    if (!Quavelle::PedalArtwork().writePng(argv[1], kScale)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
