#pragma once

// An image of a size in points: pixels read from a PNG file, and/or strokes drawn into it
// between lockFocus and unlockFocus (image coordinates: origin bottom-left, y up). The strokes
// are kept as geometry and rasterised on demand at any backing scale.

#include <AppKit/NSBezierPath.h>
#include <CoreFoundation/CFData.h>
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGPattern.h>
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

struct ImageStroke {
    std::vector<BezierPathElement> elements;
    CGFloat lineWidth = 1;
    CGColorRef color;
};

// Also a tile for pattern colours.
class NSImage : public NSObject, public CGPattern {
public:
    ~NSImage() override;

    std::shared_ptr<NSImage> initWithSize(NSSize size);
    // nil when the file is missing or not a readable PNG. Its size in points is its size in
    // pixels.
    std::shared_ptr<NSImage> initWithContentsOfFile(const std::string& path);
    // The same for the bytes of a PNG file (NSData is CFData toll-free).
    std::shared_ptr<NSImage> initWithData(CFDataRef data);

    NSSize size() const;

    // Makes this image the drawing target of NSColor::set and NSBezierPath::stroke on this
    // thread, until the matching unlockFocus. Focus nests.
    void lockFocus();
    void unlockFocus();

    const std::vector<ImageStroke>& strokes() const;

    // The image rasterised at `scale` pixels per point (ceil(size * scale) pixels), cached.
    // Owned by the image; valid until the image changes or is destroyed. For renderers.
    cairo_surface_t* surfaceAtScale(CGFloat scale) const;

    CGSize tileSize() const override { return size(); }
    cairo_surface_t* tileAtScale(CGFloat scale) const override { return surfaceAtScale(scale); }

private:
    friend class NSBezierPath;

    std::shared_ptr<NSImage> initWithSurface(cairo_surface_t* surface);
    friend class NSColor;

    // The innermost image between lockFocus and unlockFocus on this thread, or nullptr.
    static NSImage* focusedImage();
    void clearRasters();

    NSSize size_{};
    cairo_surface_t* fileSurface_ = nullptr;
    std::vector<ImageStroke> strokes_;
    CGColorRef strokeColor_;
    mutable std::map<CGFloat, cairo_surface_t*> rasters_;
};
