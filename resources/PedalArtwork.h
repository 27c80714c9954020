#pragma once

#include <cairo.h>

#include <string>

namespace Quavelle {

// The pedal picture the editor shows behind its three large knobs, drawn from code so the
// knob wells line up with where the editor places the knobs.
class PedalArtwork {
public:
    // Size in points. The editor shows it full width, so the height alone fixes where in the
    // 400 x 640 panel the picture lands.
    static constexpr double kWidth = 400.0;
    static constexpr double kHeight = 540.0;

    // Draws the picture in points with the origin at the top-left corner, y downwards.
    void draw(cairo_t* cr) const;

    // Renders at `scale` pixels per point and writes a PNG; false (and no file) on failure.
    bool writePng(const std::string& path, double scale) const;

private:
    void drawShadow(cairo_t* cr) const;
    void drawSideJacks(cairo_t* cr) const;
    void drawEnclosure(cairo_t* cr) const;
    void drawScrews(cairo_t* cr) const;
    void drawKnobWell(cairo_t* cr, double x, double y, const char* label) const;
    void drawNamePlate(cairo_t* cr) const;
    void drawVoiceWaves(cairo_t* cr) const;
    void drawLed(cairo_t* cr) const;
    void drawFootswitch(cairo_t* cr) const;
    void drawPrintedLabels(cairo_t* cr) const;
};

} // namespace Quavelle
