#pragma once

#include <AppKit/NSColor.h>
#include <AppKit/NSEvent.h>
#include <AppKit/NSView.h>

#include <functional>
#include <memory>
#include <string>

class CALayer;
class CATextLayer;

// A latching push button drawn from layers: a dark rounded bar with an LED dot at its left end
// and a centred caption. A click released inside switches it on or off and reports the new
// state through onToggle; when on, the LED glows in onColor and the bar turns lighter.
// Main thread only.
class SSButton : public NSView {
public:
    using ToggleHandler = std::function<void(bool isOn)>;

    ~SSButton() override;

    // nil when the base initialiser fails.
    std::shared_ptr<SSButton> initWithFrame(NSRect frame, std::string title);

    bool isOn() const { return isOn_; }
    // Shows the state (again, when unchanged) without calling onToggle.
    void setIsOn(bool on);
    // Read when the layers are built only, so a later title is not shown.
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // Colours show from the next appearance update on.
    std::shared_ptr<NSColor> onColor() const { return onColor_; }
    void setOnColor(std::shared_ptr<NSColor> color) { onColor_ = std::move(color); }
    std::shared_ptr<NSColor> offColor() const { return offColor_; }
    void setOffColor(std::shared_ptr<NSColor> color) { offColor_ = std::move(color); }
    // Called with the new state after each click that changes it.
    const ToggleHandler& onToggle() const { return onToggle_; }
    void setOnToggle(ToggleHandler handler) { onToggle_ = std::move(handler); }

    void mouseDown(const NSEvent& event) override;
    void mouseUp(const NSEvent& event) override;

private:
    void setupLayers();
    void updateAppearance();

    bool isOn_ = false;
    std::string title_;
    std::shared_ptr<NSColor> onColor_;
    std::shared_ptr<NSColor> offColor_;
    ToggleHandler onToggle_;

    std::shared_ptr<CALayer> buttonLayer_;
    std::shared_ptr<CALayer> ledLayer_;
    std::shared_ptr<CATextLayer> titleLayer_;
};
