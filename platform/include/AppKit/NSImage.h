#ifndef QUAVELLE_NSIMAGE_H
#define QUAVELLE_NSIMAGE_H

// An image of a size in points: pixels read from a PNG file, and/or strokes drawn into it
// between lockFocus and unlockFocus (image coordinates: origin bottom-left, y up). The strokes
// are kept as geometry and rasterised on demand at any backing scale.

#include <AppKit/NSBezierPath.h>
#include <CoreGraphics/CGColor.h>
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

class NSImage : public NSObject {
public:
    ~NSImage() override;

    std::shared_ptr<NSImage> initWithSize(NSSize size);
    // nil when the file is missing or not a readable PNG. Its size in points is its size in
    // pixels.
    std::shared_ptr<NSImage> initWithContentsOfFile(const std::string& path);

    NSSize size() const;

    // Makes this image the drawing target of NSColor::set and NSBezierPath::stroke on this
    // thread, until the matching unlockFocus. Focus nests.
    void lockFocus();
    void unlockFocus();

    const std::vector<ImageStroke>& strokes() const;

    // The image rasterised at `scale` pixels per point (ceil(size * scale) pixels), cached.
    // Owned by the image; valid until the image changes or is destroyed. For renderers.
    cairo_surface_t* surfaceAtScale(CGFloat scale) const;

private:
    friend class NSBezierPath;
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

#endif
