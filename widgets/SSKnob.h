#pragma once

#include "widgets/SSValueFormat.h"

#include <AppKit/NSColor.h>
#include <AppKit/NSEvent.h>
#include <AppKit/NSView.h>
#include <AudioToolbox/AUParameters.h>

#include <memory>
#include <string>

class CAGradientLayer;
class CALayer;
class CATextLayer;

// A rotary control drawn from layers: a shaded disc with a pointer bar that turns over 240
// degrees (eight o'clock at the minimum, four o'clock at the maximum), a caption and an
// optional value readout. Dragged vertically, scrolled, or double-clicked back to its default.
// Bound to a parameter of a tree, it writes every user change to it and follows changes made
// elsewhere, one main-queue turn later. Main thread only, except for the tree's observer.
class SSKnob : public NSView {
public:
    ~SSKnob() override;

    // nil when the base initialiser fails.
    std::shared_ptr<SSKnob> initWithFrame(NSRect frame, std::string label);

    // Kept within [minValue, maxValue] by setValue; a value from the parameter is taken as it
    // comes.
    float value() const { return value_; }
    // Clamped to maxValue first, then to minValue (so NaN gives maxValue, and minValue above
    // maxValue gives minValue); then shown and written to the bound parameter.
    void setValue(float value);
    float minValue() const { return minValue_; }
    void setMinValue(float value) { minValue_ = value; }
    float maxValue() const { return maxValue_; }
    void setMaxValue(float value) { maxValue_ = value; }
    float defaultValue() const { return defaultValue_; }
    void setDefaultValue(float value) { defaultValue_ = value; }

    // Shown from the next layer rebuild on.
    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    // Kept for the owner; no layer draws it.
    std::shared_ptr<NSColor> accentColor() const { return accentColor_; }
    void setAccentColor(std::shared_ptr<NSColor> color) { accentColor_ = std::move(color); }

    // Diameter of the body in points. A different value rebuilds the layers.
    CGFloat knobSize() const { return knobSize_; }
    void setKnobSize(CGFloat size);
    // A different value rebuilds the layers, with or without the value readout.
    bool showValue() const { return showValue_; }
    void setShowValue(bool show);
    // printf-style, one floating conversion taking the value as a double (see SSValueFormat).
    const std::string& valueFormat() const { return valueFormat_.format(); }
    void setValueFormat(std::string format);

    // (value - minValue) / (maxValue - minValue), or 0 for an empty range.
    float normalizedValue() const;
    // setValue(minValue + (maxValue - minValue) * m); m itself is not clamped.
    void setNormalizedValue(float m);

    // Held weakly; the knob never keeps them alive.
    std::shared_ptr<AUParameter> parameter() const { return parameter_.lock(); }
    // Binds to the parameter within the current parameterTree.
    void setParameter(std::shared_ptr<AUParameter> parameter);
    std::shared_ptr<AUParameterTree> parameterTree() const { return parameterTree_.lock(); }
    // Only stores the tree; binds nothing.
    void setParameterTree(std::shared_ptr<AUParameterTree> tree) { parameterTree_ = tree; }

    // Drops the previous observer, then, when both are given, takes range and value from the
    // parameter unchanged and observes it on the tree. Either one nil leaves the knob unbound
    // with its value and display.
    void bindToParameter(std::shared_ptr<AUParameter> parameter,
                         std::shared_ptr<AUParameterTree> tree);

    bool acceptsFirstResponder() const override;
    void mouseDown(const NSEvent& event) override;
    void mouseDragged(const NSEvent& event) override;
    void scrollWheel(const NSEvent& event) override;

private:
    void setupLayers();
    void rebuildLayers();
    void updateRotation();
    void updateValueDisplay();
    void removeObserver();
    NSPoint locationOf(const NSEvent& event) const;
    void moveNormalizedValueBy(double delta);

    float value_ = 0.5f;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    float defaultValue_ = 0.5f;
    std::string label_;
    std::shared_ptr<NSColor> accentColor_;
    CGFloat knobSize_ = 60.0;
    bool showValue_ = true;
    SSValueFormat valueFormat_;
    std::weak_ptr<AUParameter> parameter_;
    std::weak_ptr<AUParameterTree> parameterTree_;

    std::shared_ptr<CAGradientLayer> haloLayer_;
    std::shared_ptr<CALayer> knobLayer_;
    std::shared_ptr<CALayer> indicatorLayer_;
    std::shared_ptr<CATextLayer> labelLayer_;
    std::shared_ptr<CATextLayer> valueLayer_;
    NSPoint lastMouseLocation_{};
    AUParameterObserverToken observerToken_ = nullptr;
    // The tree that issued observerToken_. Tokens mean nothing to another tree (they may even
    // name one of its observers), and setParameterTree can change parameterTree_ meanwhile.
    std::weak_ptr<AUParameterTree> observedTree_;
};
