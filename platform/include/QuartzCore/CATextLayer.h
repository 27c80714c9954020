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

    const std::string& string() const;
    void setString(std::string string);
    // Family, weight and digit style; the size comes from fontSize. Default: the system font.
    std::shared_ptr<NSFont> font() const;
    void setFont(std::shared_ptr<NSFont> font);
    CGFloat fontSize() const; // points, default 36
    void setFontSize(CGFloat size);
    CGColorRef foregroundColor() const; // default opaque white
    void setForegroundColor(CGColorRef color);
    const std::string& alignmentMode() const; // default kCAAlignmentNatural
    void setAlignmentMode(std::string mode);

private:
    std::string string_;
    std::shared_ptr<NSFont> font_;
    CGFloat fontSize_ = 36;
    CGColorRef foregroundColor_ = CGColorCreateGenericRGB(1, 1, 1, 1);
    std::string alignmentMode_ = kCAAlignmentNatural;
};
