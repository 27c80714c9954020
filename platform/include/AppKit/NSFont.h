#pragma once

// The system font is DejaVu Sans (through fontconfig), the sans-serif face every machine of
// ours has.

#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <string>

typedef CGFloat NSFontWeight;
inline constexpr NSFontWeight NSFontWeightLight = -0.4;
inline constexpr NSFontWeight NSFontWeightRegular = 0.0;
inline constexpr NSFontWeight NSFontWeightMedium = 0.23;
inline constexpr NSFontWeight NSFontWeightSemibold = 0.3;
inline constexpr NSFontWeight NSFontWeightBold = 0.4;

class NSFont : public NSObject {
public:
    static std::shared_ptr<NSFont> systemFontOfSize(CGFloat size);
    static std::shared_ptr<NSFont> systemFontOfSize(CGFloat size, NSFontWeight weight);
    // Digits all have the same advance, so changing numbers do not jitter.
    static std::shared_ptr<NSFont> monospacedDigitSystemFontOfSize(CGFloat size,
                                                                   NSFontWeight weight);

    CGFloat pointSize() const;
    NSFontWeight weight() const;
    bool monospacedDigits() const;
    const std::string& familyName() const;
    // A Pango/fontconfig description, e.g. "DejaVu Sans Bold 18".
    std::string fontDescription() const;

private:
    CGFloat pointSize_ = 12;
    NSFontWeight weight_ = NSFontWeightRegular;
    bool monospacedDigits_ = false;
    std::string familyName_ = "DejaVu Sans";
};
