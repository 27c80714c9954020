/*
 * Describes a system font by size, weight and digit style, and formats it as a description string;
 * no font is loaded here.
 */
#include <AppKit/NSFont.h>

#include <cstdio>

std::shared_ptr<NSFont> NSFont::systemFontOfSize(CGFloat size) {
    return systemFontOfSize(size, NSFontWeightRegular);
}

std::shared_ptr<NSFont> NSFont::systemFontOfSize(CGFloat size, NSFontWeight weight) {
    auto font = alloc<NSFont>();
    font->pointSize_ = size;
    font->weight_ = weight;
    return font;
}

std::shared_ptr<NSFont> NSFont::monospacedDigitSystemFontOfSize(CGFloat size, NSFontWeight weight) {
    auto font = systemFontOfSize(size, weight);
    font->monospacedDigits_ = true;
    return font;
}

CGFloat NSFont::pointSize() const {
    return pointSize_;
}
NSFontWeight NSFont::weight() const {
    return weight_;
}
bool NSFont::monospacedDigits() const {
    return monospacedDigits_;
}
const std::string& NSFont::familyName() const {
    return familyName_;
}

std::string NSFont::fontDescription() const {
    // Midpoints between the platform's weight constants pick the nearest face weight.
    const char* weightName = weight_ < -0.2    ? " Light"
                             : weight_ < 0.115 ? ""
                             : weight_ < 0.265 ? " Medium"
                             : weight_ < 0.35  ? " Semi-Bold"
                                               : " Bold";
    char size[32];
    std::snprintf(size, sizeof size, " %g", pointSize_);
    return familyName_ + weightName + size;
}
