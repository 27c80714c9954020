/*
 * Turns a panel's knobs, layers and colours into plain lists and arrays that tests can compare
 * directly.
 */
#include "ViewLookup.h"

#include <QuartzCore/CATextLayer.h>

namespace Quavelle::Test {

std::vector<std::shared_ptr<SSKnob>> knobsOf(const QuavelleView& view) {
    return {view.largeRateKnob(), view.largeDepthKnob(), view.largeRandomKnob(),
            view.rateKnob(),      view.depthKnob(),      view.randomKnob(),
            view.mixKnob(),       view.spreadKnob(),     view.feedbackKnob()};
}

std::vector<std::string> textsOf(const NSView& view) {
    std::vector<std::string> texts;
    // Takes direct sublayers alone, and skips those that hold no text.
    for (const auto& layer : view.layer()->sublayers())
        if (const auto text = std::dynamic_pointer_cast<CATextLayer>(layer))
            texts.push_back(text->string());
    return texts;
}

std::array<CGFloat, 4> rgba(const CGColorRef& color) {
    const CGFloat* c = CGColorGetComponents(color);
    // No real component is negative, so a missing colour cannot match an expected one by chance.
    if (!c)
        return {-1, -1, -1, -1};
    // Expects a colour with four components; a grey one has just two.
    return {c[0], c[1], c[2], c[3]};
}

std::array<CGFloat, 4> rgba(const std::shared_ptr<NSColor>& color) {
    if (!color)
        return {-1, -1, -1, -1};
    return rgba(color->CGColor());
}

std::shared_ptr<CALayer> textureLayerOf(const QuavelleView& view) {
    const auto& layers = view.layer()->sublayers();
    return layers.size() > 1 ? layers[1] : nullptr;
}

} // namespace Quavelle::Test
