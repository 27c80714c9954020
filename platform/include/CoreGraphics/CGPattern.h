#pragma once

// What a pattern colour repeats: a tile of a size in points that can be rasterised at any
// backing scale. AppKit's NSImage is one.

#include <CoreGraphics/CGGeometry.h>

#include <memory>

typedef struct _cairo_surface cairo_surface_t;

class CGPattern {
public:
    virtual ~CGPattern() = default;

    virtual CGSize tileSize() const = 0;
    // The tile at `scale` pixels per point, owned by the pattern. For renderers.
    virtual cairo_surface_t* tileAtScale(CGFloat scale) const = 0;
};

using CGPatternRef = std::shared_ptr<CGPattern>;
