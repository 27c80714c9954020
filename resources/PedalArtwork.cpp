/*
 * Draws an effect pedal with Cairo and Pango in y-down image points and writes it, or only the
 * patch around its LED, as PNG. The draw method paints from back to front, so each step may cover
 * parts of the earlier ones. Shared constants place the parts, and knob positions are converted
 * from the editor's y-up panel points. Both PNG writers go through writeRegion, which runs the
 * whole drawing shifted onto a surface of the region's size, so the patch matches the full
 * picture.
 */
#include "PedalArtwork.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace Quavelle {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Where the editor puts the picture and its large knobs, in its y-up panel points: full width,
// centred in the 640 pt panel and raised by 20 pt. A large knob's 67 pt body sits 6.5 pt above
// the centre of its 100 x 120 frame (its top is 20 pt below the frame's top).
constexpr double kPanelHeight = 640.0;
// The picture's top edge in y-up panel points, which works out as 340 plus half of kHeight.
constexpr double kImageTopInPanel =
    (kPanelHeight - PedalArtwork::kHeight) * 0.5 + 20.0 + PedalArtwork::kHeight;
constexpr double kKnobBodyAboveFrameCentre = 120.0 - 20.0 - 67.0 * 0.5 - 60.0;

// Turns a knob frame's centre into a distance down from the picture's top edge. Panel y 519 puts
// the body centre at 525.5 and 462 puts it at 468.5, so the DEPTH well lies 57 points lower than
// its neighbours.
constexpr double imageY(double panelKnobY) {
    return kImageTopInPanel - (panelKnobY + kKnobBodyAboveFrameCentre);
}

// The centre of a knob well in image points, with the label printed under it.
struct KnobSpot {
    double x = 0.0;
    double y = 0.0;
    const char* label = "";
};

constexpr KnobSpot kKnobSpots[] = {
    {112.0, imageY(519.0), "RATE"},
    {202.0, imageY(462.0), "DEPTH"},
    {296.0, imageY(519.0), "RANDOM"},
};

// The enclosure, in image points.
constexpr double kBodyLeft = 40.0;
constexpr double kBodyRight = 360.0;
constexpr double kBodyTop = 22.0;
constexpr double kBodyBottom = 522.0;
constexpr double kBodyRadius = 24.0;
// Works out as 200; the name plate, LED, footswitch and power socket are arranged around it.
constexpr double kCentreX = (kBodyLeft + kBodyRight) * 0.5;

constexpr double kWellRadius = 43.0;
constexpr double kLedY = PedalLayout::kLed.y;
constexpr double kFootswitchY = PedalLayout::kFootswitch.y;
// The drawing takes its x from kCentreX, while the LED patch is cut out around PedalLayout::kLed.
// If the two drifted apart, the patch would no longer be centred on the drawn LED.
static_assert(PedalLayout::kLed.x == kCentreX && PedalLayout::kFootswitch.x == kCentreX);
// Jack heights are shared with the printed labels, so moving a jack moves its label too.
constexpr double kInputJackY = 255.0;
constexpr double kOutputJackY[] = {225.0, 285.0};

struct Rgba {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;
};

constexpr Rgba kInk{0.93, 0.90, 0.96, 0.85};

// Adds a closed outline to the current path without clearing what is there. cairo_arc joins each
// corner to the previous one with a straight line, and the new sub-path prevents a line from any
// earlier point. The radius must not exceed half of the width or height, or the corners overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The corner radius shrinks with the inset, which keeps the outline parallel to the body's edge.
// An inset of 2.5 gives 315 x 495 points with a radius of 21.5.
void bodyPath(cairo_t* cr, double inset) {
    roundedRect(cr, kBodyLeft + inset, kBodyTop + inset, kBodyRight - kBodyLeft - 2 * inset,
                kBodyBottom - kBodyTop - 2 * inset, kBodyRadius - inset);
}

void setRgba(cairo_t* cr, Rgba c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void addStop(cairo_pattern_t* p, double offset, Rgba c) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a);
}

// Fills the current path with `fill`, which it destroys, then strokes the path's outline.
void fillAndOutline(cairo_t* cr, cairo_pattern_t* fill, Rgba outline, double lineWidth) {
    // The context holds its own reference to the pattern, so dropping the caller's after the fill
    // is fine. The final stroke consumes the path, so callers build a new one for each part.
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    setRgba(cr, outline);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

// Fills the current path with a polished-metal look lit from the upper left.
void fillChrome(cairo_t* cr, double cx, double cy, double r) {
    // The caller must have built the path already; the centre and radius here only place the
    // gradient. For a radius of 6 the highlight sits 2.1 left and 2.4 above the centre, and the
    // outer circle reaches 6.3, just past the rim.
    cairo_pattern_t* p =
        cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.05);
    addStop(p, 0.0, {0.98, 0.98, 1.0});
    addStop(p, 0.45, {0.74, 0.73, 0.78});
    addStop(p, 0.8, {0.45, 0.44, 0.50});
    addStop(p, 1.0, {0.62, 0.61, 0.67});
    fillAndOutline(cr, p, {0.15, 0.12, 0.18, 0.8}, 0.8);
}

// Here `r` is the distance from centre to corner and `turn` the first corner's angle in radians;
// the others follow at 60 degree steps.
void hexagon(cairo_t* cr, double cx, double cy, double r, double turn) {
    for (int i = 0; i < 6; ++i) {
        const double a = turn + i * kPi / 3;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

enum class Align { Left, Centre, Right };

// Text centred vertically on y; `spacing` is extra space between letters in points.
void drawText(cairo_t* cr, const char* text, const char* family, double size, double x, double y,
              Align align, double spacing, Rgba colour) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(family);
    // An absolute size is in the context's own units, here image points, so the font resolution
    // setting does not change the text's size.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    PangoAttrList* attrs = pango_attr_list_new();
    // The list takes over the attribute, and the layout keeps its own reference to the list, so
    // only the list is released here.
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(int(spacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    pango_layout_set_text(layout, text, -1);

    PangoRectangle ink;
    // Ink extents cover the visible glyphs rather than the line box, so text is centred by what is
    // seen.
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    // Letter spacing is added after the last letter too; leave it out when aligning.
    const double width = ink.width - spacing;
    double left = x - ink.x;
    if (align == Align::Centre)
        left -= width * 0.5;
    else if (align == Align::Right)
        left -= width;
    // The current point is the layout's top left corner, so the ink's offset is taken off. With y
    // 100, an ink top of 3 and a height of 10, the layout starts at 92 and the glyphs span 95 to
    // 105.
    cairo_move_to(cr, left, y - ink.y - ink.height * 0.5);
    setRgba(cr, colour);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Deterministic, so every build draws the same powder-coat speckle.
class Speckle {
public:
    // The multiplication wraps at 64 bits by design. Keeping the top 53 bits, which a double holds
    // exactly, and dividing by 2^53 gives a value from 0 up to but not including 1.
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state_ >> 11) / double(1ULL << 53);
    }

private:
    std::uint64_t state_ = 0x5EEDu;
};

// A region of the picture, in points, rendered at `scale` and written as a PNG. Regions whose
// corners lie on whole pixels show exactly the pixels of the whole picture there.
struct Region {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

bool writeRegion(const PedalArtwork& artwork, const std::string& path, double scale, Region region,
                 PedalArtwork::Led led) {
    // Rounds to whole pixels, so a region should have a whole size once scaled, or its edge is
    // trimmed or padded.
    const int width = int(std::lround(region.width * scale));
    const int height = int(std::lround(region.height * scale));
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    // Points are shifted first and scaled second: with a region starting at x 170 and a scale of
    // 2, point 200 lands on pixel 60. Whatever falls outside the surface is cut off by Cairo.
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -region.x, -region.y);
    artwork.draw(cr, led);
    // A Cairo context keeps its first error, including one from a surface that could not be
    // created, so this single check covers the whole drawing.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!drawn)
        return false;

    // Written beside the target and renamed, so a failed run leaves no half-written picture.
    const std::string partial = path + ".partial";
    if (cairo_surface_write_to_png(surface.get(), partial.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(partial.c_str());
        return false;
    }
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

} // namespace

// The order matters: the enclosure hides the inner ends of the jacks and power socket, and the
// plate, LED and labels go on top of the lid. Line widths, caps and sources set by one step carry
// over to the next, so each step sets what it relies on; the outer save and restore keep them from
// the caller.
void PedalArtwork::draw(cairo_t* cr, Led led) const {
    cairo_save(cr);
    drawShadow(cr);
    drawSideJacks(cr);
    drawEnclosure(cr);
    drawScrews(cr);
    for (const KnobSpot& spot : kKnobSpots)
        drawKnobWell(cr, spot.x, spot.y, spot.label);
    drawNamePlate(cr);
    drawLed(cr, led);
    drawVoiceWaves(cr);
    drawFootswitch(cr);
    drawPrintedLabels(cr);
    cairo_restore(cr);
}

bool PedalArtwork::writePng(const std::string& path, double scale) const {
    return writeRegion(*this, path, scale, {0, 0, kWidth, kHeight}, Led::kLit);
}

bool PedalArtwork::writeLedOffPng(const std::string& path, double scale) const {
    constexpr double kHalf = PedalLayout::kLedPatchHalfSize;
    // A square centred on the LED. Laid over the lit picture, it hides the whole glow only if
    // kLedPatchHalfSize is at least kLedGlowRadius.
    return writeRegion(
        *this, path, scale,
        {PedalLayout::kLed.x - kHalf, PedalLayout::kLed.y - kHalf, 2 * kHalf, 2 * kHalf},
        Led::kDark);
}

void PedalArtwork::drawShadow(cairo_t* cr) const {
    // Cairo has no blur: stacked, widening outlines of falling opacity make a soft shadow.
    constexpr int kSteps = 10;
    // Every layer has the same 0.06 opacity; the softness comes from the overlap. The outermost
    // ring is covered once, while the middle is covered ten times and reaches about 0.46.
    for (int i = kSteps; i >= 1; --i) {
        const double spread = i * 1.2;
        // Drops the shadow 7 points and narrows it by 1 on each side. The widest layer, with a
        // spread of 12, spans x 29 to 371 and y 17 to 541.
        roundedRect(cr, kBodyLeft - spread + 1, kBodyTop - spread + 7,
                    kBodyRight - kBodyLeft + 2 * spread - 2, kBodyBottom - kBodyTop + 2 * spread,
                    kBodyRadius + spread);
        cairo_set_source_rgba(cr, 0.05, 0.02, 0.07, 0.06);
        cairo_fill(cr);
    }
}

void PedalArtwork::drawSideJacks(cairo_t* cr) const {
    // Draws one jack at `edgeX`; `outward` is 1 on the right edge and -1 on the left, which
    // mirrors the shape.
    auto jack = [cr](double edgeX, double y, double outward) {
        constexpr double kSleeve = 16, kHalf = 10, kNut = 6, kNutHalf = 14;
        // Fills and outlines the path already built, with a gradient running from `top` to
        // `bottom`, so the part looks like a horizontal cylinder.
        auto metal = [cr](double top, double bottom) {
            cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
            addStop(p, 0.0, {0.42, 0.41, 0.47});
            addStop(p, 0.3, {0.96, 0.96, 0.99});
            addStop(p, 0.65, {0.62, 0.61, 0.67});
            addStop(p, 1.0, {0.28, 0.27, 0.32});
            fillAndOutline(cr, p, {0.1, 0.08, 0.12, 0.7}, 0.6);
        };
        // Threaded sleeve, then the nut that holds it against the enclosure.
        const double sleeveEnd = edgeX + outward * kSleeve;
        // A rectangle needs its left edge whichever way the jack points: the right sleeve runs
        // from 360 to 376, the left one from 24 to 40.
        const double x0 = std::fmin(edgeX, sleeveEnd);
        cairo_rectangle(cr, x0, y - kHalf, kSleeve, 2 * kHalf);
        metal(y - kHalf, y + kHalf);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
        cairo_set_line_width(cr, 0.7);
        // Six lines divide the sleeve into seven equal turns of thread, collected in one path and
        // stroked together.
        for (int i = 1; i < 7; ++i) {
            const double tx = x0 + i * kSleeve / 7;
            cairo_move_to(cr, tx, y - kHalf + 0.5);
            cairo_line_to(cr, tx, y + kHalf - 0.5);
        }
        cairo_stroke(cr);
        // The nut stands 1.5 points off the edge, spanning 361.5 to 367.5 on the right and 32.5 to
        // 38.5 on the left.
        const double nutX = edgeX + outward * 1.5;
        roundedRect(cr, std::fmin(nutX, nutX + outward * kNut), y - kNutHalf, kNut, 2 * kNutHalf,
                    1.5);
        metal(y - kNutHalf, y + kNutHalf);
        // The dark socket opening at the sleeve's end.
        roundedRect(cr, sleeveEnd - (outward > 0 ? 2.5 : 0), y - 5.5, 2.5, 11, 1);
        cairo_set_source_rgba(cr, 0.04, 0.03, 0.05, 1);
        cairo_fill(cr);
    };
    jack(kBodyRight, kInputJackY, 1);
    for (double y : kOutputJackY)
        jack(kBodyLeft, y, -1);

    // Power socket on the top edge: a black plastic block.
    cairo_pattern_t* p = cairo_pattern_create_linear(kCentreX - 16, 0, kCentreX + 16, 0);
    addStop(p, 0.0, {0.08, 0.08, 0.09});
    addStop(p, 0.35, {0.28, 0.28, 0.3});
    addStop(p, 1.0, {0.06, 0.06, 0.07});
    // Spans y 10 to 26, so the enclosure, whose top is at 22, later covers its lowest 4 points.
    roundedRect(cr, kCentreX - 16, kBodyTop - 12, 32, 16, 3);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_arc(cr, kCentreX, kBodyTop - 6, 3.5, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1);
    cairo_fill(cr);
}

void PedalArtwork::drawEnclosure(cairo_t* cr) const {
    // Powder-coated violet, a shade brighter than the panel so the pedal stands off it.
    cairo_pattern_t* body = cairo_pattern_create_linear(0, kBodyTop, 0, kBodyBottom);
    addStop(body, 0.0, {0.64, 0.49, 0.72});
    addStop(body, 0.55, {0.52, 0.38, 0.60});
    addStop(body, 1.0, {0.38, 0.27, 0.45});
    bodyPath(cr, 0);
    cairo_set_source(cr, body);
    // Keeps the path, because the clip below reuses it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);

    // A clip can only be narrowed, so it is set inside a save and lifted by the restore before the
    // edges are stroked.
    cairo_save(cr);
    cairo_clip(cr);
    // A broad diagonal sheen across the lid.
    cairo_pattern_t* sheen =
        cairo_pattern_create_linear(kBodyLeft, kBodyTop, kBodyRight, kBodyTop + 260);
    addStop(sheen, 0.0, {1, 1, 1, 0.16});
    addStop(sheen, 0.45, {1, 1, 1, 0.02});
    addStop(sheen, 0.6, {1, 1, 1, 0.07});
    addStop(sheen, 1.0, {1, 1, 1, 0.0});
    // Painting fills the whole clip. Below the gradient's end its last stop continues, and that
    // stop is fully transparent, so the lower lid stays unchanged.
    cairo_set_source(cr, sheen);
    cairo_paint(cr);
    cairo_pattern_destroy(sheen);

    // A new generator on every call restarts the sequence, so the LED patch gets the same specks
    // as the full picture.
    Speckle speckle;
    for (int i = 0; i < 2600; ++i) {
        // Each speck takes four numbers in a fixed order: x, y, light and radius. An added or
        // removed next() call would move every later speck.
        const double x = kBodyLeft + speckle.next() * (kBodyRight - kBodyLeft);
        const double y = kBodyTop + speckle.next() * (kBodyBottom - kBodyTop);
        const double light = speckle.next();
        const double r = 0.25 + speckle.next() * 0.45;
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        // Half of the range gives pale specks and half gives dark ones, both with an opacity
        // between 0.10 and 0.16.
        if (light > 0.5)
            cairo_set_source_rgba(cr, 1, 0.95, 1, 0.10 + 0.12 * (light - 0.5));
        else
            cairo_set_source_rgba(cr, 0.15, 0.05, 0.2, 0.10 + 0.12 * light);
        cairo_fill(cr);
    }
    cairo_restore(cr);

    // Rounded edge: lit along the top, falling into shade at the bottom.
    cairo_pattern_t* bevel = cairo_pattern_create_linear(0, kBodyTop, 0, kBodyBottom);
    addStop(bevel, 0.0, {1, 1, 1, 0.55});
    addStop(bevel, 0.25, {1, 1, 1, 0.18});
    addStop(bevel, 0.7, {0, 0, 0, 0.12});
    addStop(bevel, 1.0, {0, 0, 0, 0.45});
    // A 4 point line centred 2.5 inside the edge covers depths 0.5 to 4.5; the thin outline below
    // then covers 0 to 1, overlapping it and leaving no gap.
    bodyPath(cr, 2.5);
    cairo_set_source(cr, bevel);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_pattern_destroy(bevel);

    bodyPath(cr, 0.5);
    cairo_set_source_rgba(cr, 0.13, 0.08, 0.16, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void PedalArtwork::drawScrews(cairo_t* cr) const {
    constexpr double kInset = 22.0;
    // Centre x, centre y and the cross slot's rotation in radians, which differs so that the
    // screws do not look stamped.
    const double spots[4][3] = {
        {kBodyLeft + kInset, kBodyTop + kInset, 0.3},
        {kBodyRight - kInset, kBodyTop + kInset, 1.1},
        {kBodyLeft + kInset, kBodyBottom - kInset, 0.7},
        {kBodyRight - kInset, kBodyBottom - kInset, 0.1},
    };
    for (const auto& s : spots) {
        const double x = s[0], y = s[1], turn = s[2];
        cairo_arc(cr, x + 0.6, y + 1.2, 6.5, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.12, 0.35);
        cairo_fill(cr);
        cairo_arc(cr, x, y, 6, 0, 2 * kPi);
        fillChrome(cr, x, y, 6);
        cairo_set_source_rgba(cr, 0.2, 0.18, 0.24, 0.85);
        cairo_set_line_width(cr, 1.3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Two strokes at right angles make the cross. Each reaches 3.6 from the centre plus a
        // round cap of 0.65, well inside the 6 point head.
        for (int arm = 0; arm < 2; ++arm) {
            const double a = turn + arm * kPi / 2;
            cairo_move_to(cr, x - 3.6 * std::cos(a), y - 3.6 * std::sin(a));
            cairo_line_to(cr, x + 3.6 * std::cos(a), y + 3.6 * std::sin(a));
        }
        cairo_stroke(cr);
    }
}

void PedalArtwork::drawKnobWell(cairo_t* cr, double x, double y, const char* label) const {
    // Scale ticks over the knob's 240 degree sweep, eight o'clock to four o'clock.
    constexpr int kTicks = 11;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kTicks; ++i) {
        // The angle is measured clockwise from straight up: tick 0 is at -120 degrees, tick 5 at 0
        // and tick 10 at 120, so neighbours are 24 degrees apart.
        const double fromUp = -2 * kPi / 3 + (4 * kPi / 3) * i / (kTicks - 1);
        const bool major = i == 0 || i == kTicks / 2 || i == kTicks - 1;
        const double inner = kWellRadius + 4;
        const double outer = kWellRadius + (major ? 11 : 8);
        // With y pointing down, an angle of 0 must give (0, -1), hence the negated cosine.
        const double sx = std::sin(fromUp), sy = -std::cos(fromUp);
        cairo_move_to(cr, x + inner * sx, y + inner * sy);
        cairo_line_to(cr, x + outer * sx, y + outer * sy);
        cairo_set_line_width(cr, major ? 2.2 : 1.4);
        setRgba(cr, kInk);
        // Cairo applies one line width to a whole path, so ticks of different widths are stroked
        // separately.
        cairo_stroke(cr);
    }

    // The recess: dark inside, its upper wall in shadow and its lower lip catching light.
    cairo_pattern_t* floor = cairo_pattern_create_radial(x, y - 6, 4, x, y, kWellRadius);
    addStop(floor, 0.0, {0.20, 0.14, 0.24});
    addStop(floor, 0.75, {0.11, 0.07, 0.14});
    addStop(floor, 1.0, {0.05, 0.03, 0.07});
    cairo_arc(cr, x, y, kWellRadius, 0, 2 * kPi);
    cairo_set_source(cr, floor);
    cairo_fill(cr);
    cairo_pattern_destroy(floor);

    cairo_pattern_t* lip = cairo_pattern_create_linear(0, y - kWellRadius, 0, y + kWellRadius);
    addStop(lip, 0.0, {0, 0, 0, 0.7});
    addStop(lip, 0.5, {0.3, 0.2, 0.35, 0.3});
    addStop(lip, 1.0, {1, 0.95, 1, 0.6});
    // This stroke covers radii 42.7 to 44.9, hiding the floor's rim and stopping short of the
    // ticks, which start at 47.
    cairo_arc(cr, x, y, kWellRadius + 0.8, 0, 2 * kPi);
    cairo_set_source(cr, lip);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_pattern_destroy(lip);

    // A thin bright washer ring where the knob skirt would sit.
    cairo_arc(cr, x, y, kWellRadius - 5, 0, 2 * kPi);
    cairo_pattern_t* ring = cairo_pattern_create_linear(x - kWellRadius, y - kWellRadius,
                                                        x + kWellRadius, y + kWellRadius);
    addStop(ring, 0.0, {0.9, 0.88, 0.95, 0.55});
    addStop(ring, 0.5, {0.45, 0.42, 0.5, 0.35});
    addStop(ring, 1.0, {0.8, 0.78, 0.85, 0.5});
    cairo_set_source(cr, ring);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_pattern_destroy(ring);

    // The lowest ticks end 27 points below the centre, so the label, 52 below, sits clear in the
    // open part of the scale.
    drawText(cr, label, "DejaVu Sans Bold", 9.5, x, y + kWellRadius + 9, Align::Centre, 1.6, kInk);
}

void PedalArtwork::drawNamePlate(cairo_t* cr) const {
    // The plate spans x 86 to 314, centred on 200. These numbers are fixed and do not follow
    // kCentreX, although the lettering does.
    constexpr double kLeft = 86, kTop = 214, kW = 228, kH = 56;
    roundedRect(cr, kLeft + 1, kTop + 2.5, kW, kH, 9);
    cairo_set_source_rgba(cr, 0.08, 0.03, 0.1, 0.4);
    cairo_fill(cr);

    cairo_pattern_t* metal = cairo_pattern_create_linear(0, kTop, 0, kTop + kH);
    addStop(metal, 0.0, {0.86, 0.85, 0.9});
    addStop(metal, 0.5, {0.66, 0.64, 0.71});
    addStop(metal, 1.0, {0.78, 0.77, 0.83});
    roundedRect(cr, kLeft, kTop, kW, kH, 9);
    cairo_set_source(cr, metal);
    cairo_fill(cr);
    cairo_pattern_destroy(metal);

    // Dark enamel inlay inside the metal frame.
    cairo_pattern_t* enamel = cairo_pattern_create_linear(0, kTop + 5, 0, kTop + kH - 5);
    addStop(enamel, 0.0, {0.22, 0.14, 0.28});
    addStop(enamel, 1.0, {0.12, 0.07, 0.16});
    roundedRect(cr, kLeft + 5, kTop + 5, kW - 10, kH - 10, 6);
    cairo_set_source(cr, enamel);
    cairo_fill(cr);
    cairo_pattern_destroy(enamel);

    // A half-transparent black copy, shifted 0.8 right and down, goes first as the lettering's
    // shadow.
    drawText(cr, "QUAVELLE", "DejaVu Sans Bold", 25, kCentreX + 0.8, kTop + 23.8, Align::Centre, 5,
             {0, 0, 0, 0.5});
    drawText(cr, "QUAVELLE", "DejaVu Sans Bold", 25, kCentreX, kTop + 23, Align::Centre, 5,
             {0.93, 0.88, 0.97, 1});
    drawText(cr, "STEREO CHORUS", "DejaVu Sans", 7.5, kCentreX, kTop + 42, Align::Centre, 3.2,
             {0.78, 0.66, 0.88, 0.95});

    // Puts a rivet 10.5 points in from each end of the plate, at half its height.
    for (double rx : {kLeft + 10.5, kLeft + kW - 10.5}) {
        cairo_arc(cr, rx, kTop + kH * 0.5, 2.2, 0, 2 * kPi);
        fillChrome(cr, rx, kTop + kH * 0.5, 2.2);
    }
}

void PedalArtwork::drawLed(cairo_t* cr, Led led) const {
    constexpr double x = kCentreX, y = kLedY;
    const bool lit = led == Led::kLit;
    if (lit) {
        // The glow fades to nothing at this radius, so it has no hard edge. The other parts that
        // depend on `lit`, the lens and its highlight, stay within 5.5 points of the centre.
        constexpr double kGlow = PedalLayout::kLedGlowRadius;
        cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 2, x, y, kGlow);
        addStop(glow, 0.0, {1.0, 0.45, 0.85, 0.55});
        addStop(glow, 0.4, {0.95, 0.3, 0.8, 0.18});
        addStop(glow, 1.0, {0.9, 0.2, 0.8, 0.0});
        cairo_arc(cr, x, y, kGlow, 0, 2 * kPi);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }

    cairo_arc(cr, x, y, PedalLayout::kLed.radius, 0, 2 * kPi);
    fillChrome(cr, x, y, PedalLayout::kLed.radius);

    // Lit, the lens glows from within; dark, it is tinted glass that only the light catches.
    cairo_pattern_t* lens = cairo_pattern_create_radial(x - 1.5, y - 1.5, 0.5, x, y, 5.5);
    if (lit) {
        addStop(lens, 0.0, {1.0, 0.92, 0.98});
        addStop(lens, 0.35, {1.0, 0.45, 0.85});
        addStop(lens, 1.0, {0.62, 0.08, 0.48});
    } else {
        addStop(lens, 0.0, {0.46, 0.30, 0.44});
        addStop(lens, 0.35, {0.24, 0.08, 0.21});
        addStop(lens, 1.0, {0.10, 0.02, 0.09});
    }
    cairo_arc(cr, x, y, 5.5, 0, 2 * kPi);
    cairo_set_source(cr, lens);
    cairo_fill(cr);
    cairo_pattern_destroy(lens);

    // The path is built in stretched coordinates and survives the restore, giving an ellipse about
    // 4.2 by 2.6 points that is then filled in the normal space.
    cairo_save(cr);
    cairo_translate(cr, x - 2, y - 2.4);
    cairo_scale(cr, 1.6, 1.0);
    cairo_arc(cr, 0, 0, 1.3, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.85 : 0.5);
    cairo_fill(cr);
}

void PedalArtwork::drawVoiceWaves(cairo_t* cr) const {
    // Four swept voices a quarter cycle apart, printed as a motif between LED and footswitch.
    constexpr double kLeft = 130, kRight = 270, kMid = 345, kAmp = 7;
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Later voices are fainter, with opacities of 0.55, 0.46, 0.37 and 0.28.
    for (int voice = 0; voice < 4; ++voice) {
        const double phase = voice * kPi / 2;
        for (int i = 0; i <= 140; ++i) {
            const double t = double(i) / 140;
            const double x = kLeft + t * (kRight - kLeft);
            // Fade the ends so the motif melts into the lid.
            const double taper = std::sin(kPi * t);
            // Two cycles span the width. For voice 0 at an eighth of the way, the sine is 1 and
            // the taper about 0.38, so y is about 347.7.
            const double y = kMid + kAmp * taper * std::sin(2 * kPi * 2 * t + phase);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_set_source_rgba(cr, 0.95, 0.85, 1.0, 0.55 - voice * 0.09);
        cairo_stroke(cr);
    }
}

void PedalArtwork::drawFootswitch(cairo_t* cr) const {
    constexpr double x = kCentreX, y = kFootswitchY;
    cairo_arc(cr, x + 1, y + 3, 33, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.08, 0.03, 0.1, 0.35);
    cairo_fill(cr);

    // Washer, hex nut, then the domed plunger.
    cairo_arc(cr, x, y, 32, 0, 2 * kPi);
    fillChrome(cr, x, y, 32);
    // Corners reach 27 points, inside the 32 point washer, and the 15 degree turn keeps the nut
    // from sitting square to the picture.
    hexagon(cr, x, y, 27, kPi / 12);
    fillChrome(cr, x, y, 27);
    cairo_arc(cr, x, y, 20, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.2, 0.18, 0.24, 0.6);
    // The plunger drawn next has a radius of 18, so only a dark ring 2 points wide remains visible
    // around it.
    cairo_fill(cr);
    cairo_arc(cr, x, y, 18, 0, 2 * kPi);
    fillChrome(cr, x, y, 18);
    cairo_arc(cr, x, y, 11, 0, 2 * kPi);
    // Its stops are translucent, so the chrome beneath shows through the dome.
    cairo_pattern_t* dome = cairo_pattern_create_radial(x - 4, y - 5, 1, x, y, 12);
    addStop(dome, 0.0, {1, 1, 1, 0.9});
    addStop(dome, 0.5, {0.8, 0.79, 0.84, 0.4});
    addStop(dome, 1.0, {0.4, 0.38, 0.45, 0.3});
    cairo_set_source(cr, dome);
    cairo_fill(cr);
    cairo_pattern_destroy(dome);
}

void PedalArtwork::drawPrintedLabels(cairo_t* cr) const {
    // The side labels stand on the lid 12 points in from the edge, level with their jacks, so IN
    // ends at x 348 and both OUT labels begin at 52.
    drawText(cr, "IN", "DejaVu Sans Bold", 7.5, kBodyRight - 12, kInputJackY, Align::Right, 1.2,
             kInk);
    drawText(cr, "OUT L", "DejaVu Sans Bold", 7.5, kBodyLeft + 12, kOutputJackY[0], Align::Left,
             1.2, kInk);
    drawText(cr, "OUT R", "DejaVu Sans Bold", 7.5, kBodyLeft + 12, kOutputJackY[1], Align::Left,
             1.2, kInk);
    drawText(cr, "9V DC", "DejaVu Sans Bold", 7, kCentreX, kBodyTop + 14, Align::Centre, 1.2, kInk);
    // At 46 points below the switch's centre, the text clears the washer's radius of 32.
    drawText(cr, "BYPASS", "DejaVu Sans Bold", 7.5, kCentreX, kFootswitchY + 46, Align::Centre, 2.2,
             kInk);
}

} // namespace Quavelle
