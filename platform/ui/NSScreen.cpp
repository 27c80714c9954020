/*
 * Provides one shared screen whose scale factor is atomic.
 */
#include <AppKit/NSScreen.h>

#include <cmath>

std::shared_ptr<NSScreen> NSScreen::mainScreen() {
    // Deliberately never freed, so it stays valid during static destruction.
    static auto* screen = new std::shared_ptr<NSScreen>(alloc<NSScreen>());
    return *screen;
}

CGFloat NSScreen::backingScaleFactor() const {
    return backingScaleFactor_.load();
}

void NSScreen::setBackingScaleFactor(CGFloat scale) {
    // Unusable values leave the previous scale in place.
    if (std::isfinite(scale) && scale > 0)
        backingScaleFactor_.store(scale);
}
