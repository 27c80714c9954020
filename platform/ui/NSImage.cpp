/*
 * Keeps an image as recorded strokes in points plus, optionally, a picture decoded from PNG, and
 * renders both into Cairo surfaces on request. Every init path ends with either a size and a
 * shared pointer to the object, or null. Rasters are made lazily, one per scale, and reused until
 * clearRasters drops them. Focus is a per-thread stack of images whose top is the focused one.
 */
#include <AppKit/NSImage.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Plain pointers that own nothing, innermost focus last; the same image may appear more than once.
thread_local std::vector<NSImage*> focusStack;

void tracePath(cairo_t* cr, const std::vector<BezierPathElement>& elements) {
    cairo_new_path(cr);
    for (const auto& element : elements) {
        switch (element.type) {
        case NSBezierPathElementMoveTo:
            cairo_move_to(cr, element.point.x, element.point.y);
            break;
        case NSBezierPathElementLineTo:
            cairo_line_to(cr, element.point.x, element.point.y);
            break;
        case NSBezierPathElementClosePath:
            cairo_close_path(cr);
            break;
        }
    }
}

// What is left of a PNG file held in memory, as Cairo reads it.
struct PNGBytes {
    const UInt8* next;
    std::size_t left;
};

// Cairo's read callback cannot report a short count, so it either delivers the full length or
// fails. With 5 bytes left, a request for 8 copies nothing and ends the decoding.
cairo_status_t readPNGBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<PNGBytes*>(closure);
    if (length > bytes->left)
        return CAIRO_STATUS_READ_ERROR;
    std::copy_n(bytes->next, length, data);
    bytes->next += length;
    bytes->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

NSImage::~NSImage() {
    clearRasters();
    if (fileSurface_)
        cairo_surface_destroy(fileSurface_);
    std::erase(focusStack, this);
}

std::shared_ptr<NSImage> NSImage::initWithSize(NSSize size) {
    if (!NSObject::init())
        return nullptr;
    size_ = size;
    return self<NSImage>();
}

std::shared_ptr<NSImage> NSImage::initWithContentsOfFile(const std::string& path) {
    return initWithSurface(cairo_image_surface_create_from_png(path.c_str()));
}

std::shared_ptr<NSImage> NSImage::initWithData(CFDataRef data) {
    if (!data)
        return nullptr;
    PNGBytes bytes{CFDataGetBytePtr(data), static_cast<std::size_t>(CFDataGetLength(data))};
    return initWithSurface(cairo_image_surface_create_from_png_stream(readPNGBytes, &bytes));
}

// Takes ownership of `surface` on every path: it is kept in fileSurface_ or destroyed here.
// Cairo's PNG loaders report failure through an error surface rather than null, hence the status
// check.
std::shared_ptr<NSImage> NSImage::initWithSurface(cairo_surface_t* surface) {
    if (!NSObject::init()) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // One file pixel counts as one point, so a 200 x 100 pixel file has a size of 200 x 100.
    fileSurface_ = surface;
    size_ =
        NSMakeSize(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    return self<NSImage>();
}

NSSize NSImage::size() const {
    return size_;
}

void NSImage::lockFocus() {
    focusStack.push_back(this);
    // A fresh drawing state, as a newly focused context has.
    strokeColor_ = CGColorCreateGenericRGB(0, 0, 0, 1);
}

void NSImage::unlockFocus() {
    auto mine = std::find(focusStack.rbegin(), focusStack.rend(), this);
    // Removes the innermost entry only: with A, B, A on the stack, unlocking A leaves A, B.
    // Stepping once before base() turns the reverse iterator into a forward one to the same
    // element. An unmatched unlock does nothing.
    if (mine != focusStack.rend())
        focusStack.erase(std::next(mine).base());
}

NSImage* NSImage::focusedImage() {
    return focusStack.empty() ? nullptr : focusStack.back();
}

const std::vector<ImageStroke>& NSImage::strokes() const {
    return strokes_;
}

void NSImage::clearRasters() {
    for (auto& [scale, surface] : rasters_)
        cairo_surface_destroy(surface);
    rasters_.clear();
}

// The cache keeps ownership of the returned surface, so callers must not destroy it, and it lasts
// until clearRasters.
cairo_surface_t* NSImage::surfaceAtScale(CGFloat scale) const {
    auto cached = rasters_.find(scale);
    if (cached != rasters_.end())
        return cached->second;
    // Rounds up so that a partial pixel is kept: 10.2 points at scale 2 is 20.4, giving 21. An
    // empty size still gets one pixel.
    const int width = std::max(1, static_cast<int>(std::ceil(size_.width * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(size_.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    if (fileSurface_) {
        cairo_save(cr);
        // Stretches to the rounded pixel size, so no strip is left at the edge. This precedes the
        // flip below because the file's rows already run top down.
        cairo_scale(cr, width / size_.width, height / size_.height);
        cairo_set_source_surface(cr, fileSurface_, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // Image coordinates are y-up points; the surface is y-down pixels.
    cairo_translate(cr, 0, height);
    // With a height of 40 and scale 2, point y 5 lands at 40 - 10 = 30.
    cairo_scale(cr, scale, -scale);
    for (const auto& stroke : strokes_) {
        tracePath(cr, stroke.elements);
        const CGFloat* rgba = CGColorGetComponents(stroke.color);
        if (rgba)
            cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
        else
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_set_line_width(cr, stroke.lineWidth);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    rasters_.emplace(scale, surface);
    return surface;
}
