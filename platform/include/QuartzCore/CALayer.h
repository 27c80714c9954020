#pragma once

// A retained layer. Geometry: bounds (its own coordinate system, y up) placed in the
// superlayer by position, the point where its anchor, the centre, lies. The transform turns
// and scales the layer and its sublayers about that centre. Sublayers draw in the order of
// sublayers(), later ones in front; nothing clips to the bounds.

#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>
#include <QuartzCore/CALayerPresentation.h>
#include <QuartzCore/CATransform3D.h>
#include <QuartzCore/PropertyChange.h>
#include <QuartzCore/QPropertyTransitions.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { assign(bounds_, bounds, "bounds"); }
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position) { assign(position_, position, "position"); }

    // Default none
    CGColorRef backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(CGColorRef color) {
        assign(backgroundColor_, std::move(color), "backgroundColor");
    }
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius) { assign(cornerRadius_, radius, "cornerRadius"); }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width) { assign(borderWidth_, width, "borderWidth"); }
    // Default opaque black
    CGColorRef borderColor() const { return borderColor_; }
    void setBorderColor(CGColorRef color) { assign(borderColor_, std::move(color), "borderColor"); }

    // Default opaque black
    CGColorRef shadowColor() const { return shadowColor_; }
    void setShadowColor(CGColorRef color) { assign(shadowColor_, std::move(color), "shadowColor"); }
    // Default (0, -3)
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset) { assign(shadowOffset_, offset, "shadowOffset"); }
    // Blur radius in points, default 3
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat radius) { assign(shadowRadius_, radius, "shadowRadius"); }
    // Default 0: no shadow
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity) { assign(shadowOpacity_, opacity, "shadowOpacity"); }

    // Default 1; applies to the layer and its sublayers as one group
    float opacity() const { return opacity_; }
    void setOpacity(float opacity) { assign(opacity_, opacity, "opacity"); }
    // A hidden layer draws nothing, sublayers included
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { assign(hidden_, hidden, "hidden"); }

    std::shared_ptr<NSImage> contents() const { return contents_; }
    void setContents(std::shared_ptr<NSImage> image) {
        assign(contents_, std::move(image), "contents");
    }
    // Default kCAGravityResize
    const std::string& contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(std::string gravity) {
        assign(contentsGravity_, std::move(gravity), "contentsGravity");
    }
    // Default 1
    CGFloat contentsScale() const { return contentsScale_; }
    void setContentsScale(CGFloat scale) { assign(contentsScale_, scale, "contentsScale"); }

    CATransform3D transform() const { return transform_; }
    void setTransform(const CATransform3D& transform) {
        assign(transform_, transform, "transform");
    }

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

    // What the layer shows at `time` on the main run loop's clock: the model values, with the
    // transitions in flight drawn part way. Without a time, the model values (final states).
    // Transitions move opacity, hidden (a fade), the background, border and shadow colours
    // (component by component; a pattern colour jumps), shadow opacity and shadow radius. The
    // rest jumps: geometry and transform (hit-testing and the knobs' pointers follow the model),
    // corner radius, border width, shadow offset, contents and the text and gradient layers'
    // own properties.
    CALayerPresentation presentation(std::optional<CFTimeInterval> time) const;
    // Whether one of this layer's own transitions is still in flight at `time`.
    bool transitionsInFlight(CFTimeInterval time) const;

protected:
    // A property setter: stores the value and records the change, which may start a transition.
    template <class Field, class Value>
    void assign(Field& field, Value&& value, const char* property) {
        const auto before = transitionValue(property);
        field = std::forward<Value>(value);
        recordChange(property, before);
    }

private:
    friend class NSView;

    void recordChange(const char* property, std::optional<QTransitionValue> before);
    // The model value of a property that transitions move; nullopt for the others.
    std::optional<QTransitionValue> transitionValue(std::string_view property) const;
    // In a tree that a window shows.
    bool onScreen() const;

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
    QPropertyTransitions transitions_;
};
