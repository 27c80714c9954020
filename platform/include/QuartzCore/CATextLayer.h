#pragma once

#include <QuartzCore/CALayer.h>

#include <memory>
#include <string>

class NSFont;

inline constexpr const char kCAAlignmentNatural[] = "natural";
inline constexpr const char kCAAlignmentLeft[] = "left";
inline constexpr const char kCAAlignmentRight[] = "right";
inline constexpr const char kCAAlignmentCenter[] = "center";
inline constexpr const char kCAAlignmentJustified[] = "justified";

// One line of text, its top at the top edge of the bounds, aligned horizontally in them and
// clipped to them. The text is rasterised at contentsScale (so 1 on a 2x screen looks soft,
// as on the platform). Natural, left and justified alignment all start at the left edge.
class CATextLayer : public CALayer {
public:
    static std::shared_ptr<CATextLayer> layer();

    const std::string& string() const { return string_; }
    void setString(std::string string) { assign(string_, std::move(string), "string"); }
    // Family, weight and digit style; the size comes from fontSize. Default: the system font.
    std::shared_ptr<NSFont> font() const { return font_; }
    void setFont(std::shared_ptr<NSFont> font) { assign(font_, std::move(font), "font"); }
    // Points, default 36
    CGFloat fontSize() const { return fontSize_; }
    void setFontSize(CGFloat size) { assign(fontSize_, size, "fontSize"); }
    // Default opaque white
    CGColorRef foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(CGColorRef color) {
        assign(foregroundColor_, std::move(color), "foregroundColor");
    }
    // Default kCAAlignmentNatural
    const std::string& alignmentMode() const { return alignmentMode_; }
    void setAlignmentMode(std::string mode) {
        assign(alignmentMode_, std::move(mode), "alignmentMode");
    }

private:
    std::string string_;
    std::shared_ptr<NSFont> font_;
    CGFloat fontSize_ = 36;
    CGColorRef foregroundColor_ = CGColorCreateGenericRGB(1, 1, 1, 1);
    std::string alignmentMode_ = kCAAlignmentNatural;
};
