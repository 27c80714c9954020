#pragma once

#include "PedalLayout.h"

#include <cairo.h>

#include <string>

namespace Quavelle {

// The pedal picture the editor shows behind its three large knobs, drawn from code so the
// knob wells line up with where the editor places the knobs. The status LED is lit, as it is
// while the effect runs; the LED-off picture is the square around it with the LED dark, which
// the editor lays over the LED while the effect is bypassed.
class PedalArtwork {
public:
    // Size in points. The editor shows it full width, so the height alone fixes where in the
    // 400 x 640 panel the picture lands.
    static constexpr double kWidth = PedalLayout::kWidth;
    static constexpr double kHeight = PedalLayout::kHeight;

    enum class Led { kLit, kDark };

    // Draws the picture in points with the origin at the top-left corner, y downwards.
    void draw(cairo_t* cr, Led led = Led::kLit) const;

    // Render at `scale` pixels per point and write a PNG; false (and no file) on failure.
    bool writePng(const std::string& path, double scale) const;
    // The square of PedalLayout::kLedPatchHalfSize around the LED, the LED dark.
    bool writeLedOffPng(const std::string& path, double scale) const;

private:
    void drawShadow(cairo_t* cr) const;
    void drawSideJacks(cairo_t* cr) const;
    void drawEnclosure(cairo_t* cr) const;
    void drawScrews(cairo_t* cr) const;
    void drawKnobWell(cairo_t* cr, double x, double y, const char* label) const;
    void drawNamePlate(cairo_t* cr) const;
    void drawVoiceWaves(cairo_t* cr) const;
    void drawLed(cairo_t* cr, Led led) const;
    void drawFootswitch(cairo_t* cr) const;
    void drawPrintedLabels(cairo_t* cr) const;
};

} // namespace Quavelle
