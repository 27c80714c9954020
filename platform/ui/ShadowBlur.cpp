/*
 * Picks three odd box widths for a given sigma, then runs each over the rows and the columns of
 * the alpha surface in place. A running sum keeps the cost per sample independent of the box
 * width, and one scratch buffer is reused for all the lines.
 */
#include "ui/ShadowBlur.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three boxes whose repeated application has the Gaussian's variance.
std::array<int, 3> boxWidths(double sigma) {
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    // Widths must be odd so that a box is centred on its sample. For sigma 2, ideal is about 4.12,
    // floored to 4 and lowered to 3; upper is 5, m is 1.5 and rounds to 2, giving widths 3, 3 and
    // 5.
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
    const int smaller = static_cast<int>(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < smaller ? lower : upper;
    return widths;
}

// One running-sum box pass over `count` samples spaced `step` apart; outside is 0.
void boxPass(unsigned char* data, int count, int step, int radius, std::vector<int>& scratch) {
    scratch.assign(static_cast<std::size_t>(count), 0);
    // The running sum needs the unblurred samples, which the last loop overwrites.
    for (int i = 0; i < count; ++i)
        scratch[i] = data[i * step];
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        if (i >= 0 && i < count)
            sum += scratch[i];
    for (int i = 0; i < count; ++i) {
        // Adding half the width rounds to nearest: a sum of 8 over 3 samples gives 3.
        data[i * step] = static_cast<unsigned char>((sum + width / 2) / width);
        const int leaving = i - radius;
        const int entering = i + radius + 1;
        if (leaving >= 0)
            sum -= scratch[leaving];
        if (entering < count)
            sum += scratch[entering];
    }
}

} // namespace

void ShadowBlur::blurAlpha(cairo_surface_t* alphaSurface, double sigma) {
    // Written negated so that a NaN sigma returns as well.
    if (!(sigma > 0.25))
        return;
    // Cairo needs a flush before direct pixel access and a mark_dirty after it.
    cairo_surface_flush(alphaSurface);
    unsigned char* data = cairo_image_surface_get_data(alphaSurface);
    const int width = cairo_image_surface_get_width(alphaSurface);
    const int height = cairo_image_surface_get_height(alphaSurface);
    const int stride = cairo_image_surface_get_stride(alphaSurface);
    std::vector<int> scratch;
    for (int boxWidth : boxWidths(sigma)) {
        const int radius = std::max(0, (boxWidth - 1) / 2);
        if (radius == 0)
            continue;
        for (int y = 0; y < height; ++y)
            boxPass(data + y * stride, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x)
            boxPass(data + x, height, stride, radius, scratch);
    }
    cairo_surface_mark_dirty(alphaSurface);
}
