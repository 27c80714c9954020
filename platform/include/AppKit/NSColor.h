#pragma once

#include <CoreGraphics/CGColor.h>
#include <Foundation/NSObject.h>

#include <memory>

class NSImage;

class NSColor : public NSObject {
public:
    static std::shared_ptr<NSColor> colorWithRed(CGFloat red, CGFloat green, CGFloat blue,
                                                 CGFloat alpha);
    // RGBA (white, white, white, alpha).
    static std::shared_ptr<NSColor> colorWithWhite(CGFloat white, CGFloat alpha);
    static std::shared_ptr<NSColor> clearColor();
    static std::shared_ptr<NSColor> blackColor();
    static std::shared_ptr<NSColor> whiteColor();
    // Tiles the image; nullptr for a null image.
    static std::shared_ptr<NSColor> colorWithPatternImage(std::shared_ptr<NSImage> image);

    CGColorRef CGColor() const;
    CGFloat redComponent() const;
    CGFloat greenComponent() const;
    CGFloat blueComponent() const;
    CGFloat alphaComponent() const;
    std::shared_ptr<NSImage> patternImage() const;

    // Make this the colour of later strokes in the image that has the drawing focus
    // (NSImage::lockFocus); without one, do nothing.
    void set() const;
    void setStroke() const;

    std::string description() const override;

private:
    CGColorRef color_;
};
