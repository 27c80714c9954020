#pragma once

// A retained layer. Geometry: bounds (its own coordinate system, y up) placed in the
// superlayer by position, the point where its anchor, the centre, lies. The transform turns
// and scales the layer and its sublayers about that centre. Sublayers draw in the order of
// sublayers(), later ones in front; nothing clips to the bounds.

#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>
#include <QuartzCore/CATransform3D.h>
#include <QuartzCore/PropertyChange.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSImage;
class NSView;

inline constexpr const char kCAGravityResize[] = "resize";
inline constexpr const char kCAGravityResizeAspect[] = "resizeAspect";
inline constexpr const char kCAGravityResizeAspectFill[] = "resizeAspectFill";
inline constexpr const char kCAGravityCenter[] = "center";

class CALayer : public NSObject {
public:
    static std::shared_ptr<CALayer> layer();

    // frame = bounds size placed around position; with a transform it is the untransformed
    // rectangle. Setting it sets bounds (origin 0) and position.
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const;
    void setBounds(CGRect bounds);
    CGPoint position() const;
    void setPosition(CGPoint position);

    CGColorRef backgroundColor() const; // default none
    void setBackgroundColor(CGColorRef color);
    CGFloat cornerRadius() const;
    void setCornerRadius(CGFloat radius);
    CGFloat borderWidth() const;
    void setBorderWidth(CGFloat width);
    CGColorRef borderColor() const; // default opaque black
    void setBorderColor(CGColorRef color);

    CGColorRef shadowColor() const; // default opaque black
    void setShadowColor(CGColorRef color);
    CGSize shadowOffset() const; // default (0, -3)
    void setShadowOffset(CGSize offset);
    CGFloat shadowRadius() const; // blur radius in points, default 3
    void setShadowRadius(CGFloat radius);
    float shadowOpacity() const; // default 0: no shadow
    void setShadowOpacity(float opacity);

    float opacity() const; // default 1; applies to the layer and its sublayers as one group
    void setOpacity(float opacity);
    bool hidden() const; // a hidden layer draws nothing, sublayers included
    void setHidden(bool hidden);

    std::shared_ptr<NSImage> contents() const;
    void setContents(std::shared_ptr<NSImage> image);
    const std::string& contentsGravity() const; // default kCAGravityResize
    void setContentsGravity(std::string gravity);
    CGFloat contentsScale() const; // default 1
    void setContentsScale(CGFloat scale);

    CATransform3D transform() const;
    void setTransform(const CATransform3D& transform);

    const std::vector<std::shared_ptr<CALayer>>& sublayers() const;
    // Puts the layer in front of its new siblings, taking it from any earlier superlayer.
    void addSublayer(std::shared_ptr<CALayer> layer);
    void removeFromSuperlayer();
    std::shared_ptr<CALayer> superlayer() const;

    // The view whose root layer this is, or nullptr.
    std::shared_ptr<NSView> hostingView() const;

    const std::deque<PropertyChange>& changeLog() const;
    std::optional<PropertyChange> lastChange(std::string_view property) const;
    void clearChangeLog();

protected:
    // Subclass setters record through this too.
    void recordChange(const char* property);

private:
    friend class NSView;

    CGRect bounds_{};
    CGPoint position_{};
    CGColorRef backgroundColor_;
    CGFloat cornerRadius_ = 0;
    CGFloat borderWidth_ = 0;
    CGColorRef borderColor_ = CGColorCreateGenericRGB(0, 0, 0, 1);
    CGColorRef shadowColor_ = CGColorCreateGenericRGB(0, 0, 0, 1);
    CGSize shadowOffset_{0, -3};
    CGFloat shadowRadius_ = 3;
    float shadowOpacity_ = 0;
    float opacity_ = 1;
    bool hidden_ = false;
    std::shared_ptr<NSImage> contents_;
    std::string contentsGravity_ = kCAGravityResize;
    CGFloat contentsScale_ = 1;
    CATransform3D transform_{};
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    std::weak_ptr<CALayer> superlayer_;
    std::weak_ptr<NSView> hostingView_;
    PropertyChangeLog changes_;
};
