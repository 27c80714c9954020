/*
 * Wraps a CGColor that is either four RGBA components or a pattern image, and passes it to the
 * focused image as its stroke colour. The named colours and greys go through colorWithRed, so they
 * are stored as RGB too.
 */
#include <AppKit/NSColor.h>
#include <AppKit/NSImage.h>

#include <cstdio>

std::shared_ptr<NSColor> NSColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue,
                                               CGFloat alpha) {
    auto color = alloc<NSColor>();
    color->color_ = CGColorCreateGenericRGB(red, green, blue, alpha);
    return color;
}

std::shared_ptr<NSColor> NSColor::colorWithWhite(CGFloat white, CGFloat alpha) {
    return colorWithRed(white, white, white, alpha);
}

std::shared_ptr<NSColor> NSColor::clearColor() {
    return colorWithRed(0, 0, 0, 0);
}
std::shared_ptr<NSColor> NSColor::blackColor() {
    return colorWithRed(0, 0, 0, 1);
}
std::shared_ptr<NSColor> NSColor::whiteColor() {
    return colorWithRed(1, 1, 1, 1);
}

// A null image gives a null colour, so a pattern colour made here has an image.
std::shared_ptr<NSColor> NSColor::colorWithPatternImage(std::shared_ptr<NSImage> image) {
    if (!image)
        return nullptr;
    auto color = alloc<NSColor>();
    color->color_ = CGColorCreateWithPattern(std::move(image));
    return color;
}

CGColorRef NSColor::CGColor() const {
    return color_;
}
CGFloat NSColor::redComponent() const {
    return color_->components[0];
}
CGFloat NSColor::greenComponent() const {
    return color_->components[1];
}
CGFloat NSColor::blueComponent() const {
    return color_->components[2];
}
CGFloat NSColor::alphaComponent() const {
    return CGColorGetAlpha(color_);
}
// Solid colours have no pattern, and the cast then yields null.
std::shared_ptr<NSImage> NSColor::patternImage() const {
    return std::dynamic_pointer_cast<NSImage>(color_->pattern);
}

void NSColor::set() const {
    setStroke();
}

// Does nothing without a focused image. Locking focus resets the stroke colour to black, so a
// colour has to be set after lockFocus.
void NSColor::setStroke() const {
    if (NSImage* image = NSImage::focusedImage())
        image->strokeColor_ = color_;
}

std::string NSColor::description() const {
    if (color_->pattern)
        return "<NSColor: pattern>";
    // Four %g values take at most 13 characters each, so the text fits the buffer.
    char text[96];
    std::snprintf(text, sizeof text, "<NSColor: %g %g %g %g>", color_->components[0],
                  color_->components[1], color_->components[2], color_->components[3]);
    return text;
}
