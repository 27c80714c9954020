#pragma once

#include "params/PanelKnob.h"
#include "widgets/SSButton.h"
#include "widgets/SSFootswitch.h"
#include "widgets/SSKnob.h"

#include <AppKit/NSColor.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSView.h>
#include <AudioToolbox/AUParameters.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CATextLayer.h>

#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

// The plug-in's editor: a fixed pedal-styled panel with a purple gradient body, a brushed-metal
// texture, the pedal artwork, a title and a version label; three large knobs in basic mode, six
// small labelled knobs in advanced mode, and an "ADVANCED" toggle between the two that also
// writes the Advanced parameter. In basic mode the artwork's footswitch bypasses the effect and
// its LED shows whether the effect runs. Laid out once, from the frame it is created with; it
// does not follow later resizing. Main thread only.
class QuavelleView : public NSView {
public:
    // nil when the base initialiser fails; then nothing is built.
    std::shared_ptr<QuavelleView> initWithFrame(NSRect frame);
    // NO: origin bottom-left, y up.
    bool isFlipped() const override;

    // A small knob (70 x 90 frame, body 60) or large knob (100 x 120, body 67) centred at
    // (x, y), already added as a subview.
    std::shared_ptr<SSKnob> addKnobWithLabel(std::string label, CGFloat x, CGFloat y,
                                             std::shared_ptr<NSColor> color);
    std::shared_ptr<SSKnob> addLargeKnobWithLabel(std::string label, CGFloat x, CGFloat y,
                                                  std::shared_ptr<NSColor> color);

    // Shows advanced mode (YES) or basic mode (NO) inside a 0.3 s ease-in-ease-out animation
    // group, then writes 1.0 or 0.0 to the tree's Advanced parameter when there is one.
    void toggleAdvanced(bool on);

    // Held weakly: the parameter bridge owns the tree. A tree binds the nine knobs to their
    // parameters; nil is stored but leaves the knobs' bindings as they were.
    std::shared_ptr<AUParameterTree> parameterTree() const { return parameterTree_.lock(); }
    void setParameterTree(std::shared_ptr<AUParameterTree> tree);

    // Held weakly, like the parameter tree: the bridge's tree of the one Bypass parameter
    // (kParamBypass), which the footswitch flips and the LED follows. Whatever road the bridge
    // carries it along (a property, a port, a format's bypass parameter), the panel only sees
    // the parameter. nil is stored but leaves the footswitch's binding as it was.
    std::shared_ptr<AUParameterTree> bypassTree() const { return bypassTree_.lock(); }
    void setBypassTree(std::shared_ptr<AUParameterTree> tree);

    // 200 x 200 points of faint horizontal hairlines, drawn from a generator reseeded with 42,
    // so every call draws the same image.
    std::shared_ptr<NSImage> brushedMetalTexture();

    std::shared_ptr<SSKnob> largeRateKnob() const { return largeRateKnob_; }
    void setLargeRateKnob(std::shared_ptr<SSKnob> knob) { largeRateKnob_ = std::move(knob); }
    std::shared_ptr<SSKnob> largeDepthKnob() const { return largeDepthKnob_; }
    void setLargeDepthKnob(std::shared_ptr<SSKnob> knob) { largeDepthKnob_ = std::move(knob); }
    std::shared_ptr<SSKnob> largeRandomKnob() const { return largeRandomKnob_; }
    void setLargeRandomKnob(std::shared_ptr<SSKnob> knob) { largeRandomKnob_ = std::move(knob); }
    std::shared_ptr<SSKnob> rateKnob() const { return rateKnob_; }
    void setRateKnob(std::shared_ptr<SSKnob> knob) { rateKnob_ = std::move(knob); }
    std::shared_ptr<SSKnob> depthKnob() const { return depthKnob_; }
    void setDepthKnob(std::shared_ptr<SSKnob> knob) { depthKnob_ = std::move(knob); }
    std::shared_ptr<SSKnob> randomKnob() const { return randomKnob_; }
    void setRandomKnob(std::shared_ptr<SSKnob> knob) { randomKnob_ = std::move(knob); }
    std::shared_ptr<SSKnob> mixKnob() const { return mixKnob_; }
    void setMixKnob(std::shared_ptr<SSKnob> knob) { mixKnob_ = std::move(knob); }
    std::shared_ptr<SSKnob> spreadKnob() const { return spreadKnob_; }
    void setSpreadKnob(std::shared_ptr<SSKnob> knob) { spreadKnob_ = std::move(knob); }
    std::shared_ptr<SSKnob> feedbackKnob() const { return feedbackKnob_; }
    void setFeedbackKnob(std::shared_ptr<SSKnob> knob) { feedbackKnob_ = std::move(knob); }
    std::shared_ptr<SSButton> advancedButton() const { return advancedButton_; }
    void setAdvancedButton(std::shared_ptr<SSButton> button) {
        advancedButton_ = std::move(button);
    }
    // Over the artwork's footswitch; on while the effect is bypassed.
    std::shared_ptr<SSFootswitch> bypassSwitch() const { return bypassSwitch_; }
    void setBypassSwitch(std::shared_ptr<SSFootswitch> footswitch) {
        bypassSwitch_ = std::move(footswitch);
    }
    // Inside the pedal image layer, over the artwork's LED: the LED unlit, shown only while the
    // effect is bypassed.
    std::shared_ptr<CALayer> bypassLedLayer() const { return bypassLedLayer_; }
    void setBypassLedLayer(std::shared_ptr<CALayer> layer) { bypassLedLayer_ = std::move(layer); }
    std::shared_ptr<CALayer> backgroundLayer() const { return backgroundLayer_; }
    void setBackgroundLayer(std::shared_ptr<CALayer> layer) { backgroundLayer_ = std::move(layer); }
    std::shared_ptr<CALayer> pedalImageLayer() const { return pedalImageLayer_; }
    void setPedalImageLayer(std::shared_ptr<CALayer> layer) { pedalImageLayer_ = std::move(layer); }
    std::shared_ptr<CATextLayer> titleLayer() const { return titleLayer_; }
    void setTitleLayer(std::shared_ptr<CATextLayer> layer) { titleLayer_ = std::move(layer); }
    std::shared_ptr<CATextLayer> versionLayer() const { return versionLayer_; }
    void setVersionLayer(std::shared_ptr<CATextLayer> layer) { versionLayer_ = std::move(layer); }
    bool showAdvanced() const { return showAdvanced_; }
    void setShowAdvanced(bool show) { showAdvanced_ = show; }

private:
    static constexpr std::size_t kKnobCount = std::size(Quavelle::kPanelKnobs);

    // The nine knob fields in the order of the table of panel knobs (params/PanelKnob.h).
    std::array<std::reference_wrapper<std::shared_ptr<SSKnob>>, kKnobCount> panelKnobs();
    void setupBackground();
    void setupPedalImage();
    void setupTitle();
    void setupVersion();
    void setupControls();
    void setupFootswitch();
    void showBypassed(bool bypassed);
    std::shared_ptr<SSKnob> addKnob(std::string label, NSRect frame, CGFloat knobSize,
                                    std::shared_ptr<NSColor> color);

    std::shared_ptr<SSKnob> largeRateKnob_;
    std::shared_ptr<SSKnob> largeDepthKnob_;
    std::shared_ptr<SSKnob> largeRandomKnob_;
    std::shared_ptr<SSKnob> rateKnob_;
    std::shared_ptr<SSKnob> depthKnob_;
    std::shared_ptr<SSKnob> randomKnob_;
    std::shared_ptr<SSKnob> mixKnob_;
    std::shared_ptr<SSKnob> spreadKnob_;
    std::shared_ptr<SSKnob> feedbackKnob_;
    std::shared_ptr<SSButton> advancedButton_;
    std::shared_ptr<SSFootswitch> bypassSwitch_;
    std::shared_ptr<CALayer> bypassLedLayer_;
    std::shared_ptr<CALayer> backgroundLayer_;
    std::shared_ptr<CALayer> pedalImageLayer_;
    std::shared_ptr<CATextLayer> titleLayer_;
    std::shared_ptr<CATextLayer> versionLayer_;
    bool showAdvanced_ = false;
    std::weak_ptr<AUParameterTree> parameterTree_;
    std::weak_ptr<AUParameterTree> bypassTree_;
};
