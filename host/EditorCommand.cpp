#include "host/EditorCommand.h"

#include "host/AtomicOutputFile.h"
#include "host/EditorControls.h"
#include "host/HostError.h"
#include "host/KnobDrag.h"
#include "host/NumberText.h"
#include "host/ParameterResolver.h"
#include "host/PluginEditor.h"
#include "host/PluginHost.h"

#include <AppKit/LayerRenderer.h>
#include <AppKit/NSScreen.h>
#include <AppKit/PNGFile.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace Quavelle::Host {

namespace {

// Long enough for several of the editor's 0.05 s polls and the main-queue turns after them.
constexpr double kSettleSeconds = 0.2;

// Asked for by the host and, for a fixed-size editor, ignored.
constexpr NSSize kPreferredSize = NSMakeSize(400, 640);

std::string knobList() {
    std::string text;
    for (const std::string& name : KnobDrag::knobNames())
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// CLI11's own range check lets "nan" through, which no picture can be drawn at.
CLI::Validator scaleRange() {
    const std::string range = numberText(EditorCommand::kMinimumScale) + " to " +
                              numberText(EditorCommand::kMaximumScale);
    return CLI::Validator(
        [range](std::string& text) {
            const std::optional<double> scale = finiteNumber(text);
            if (scale && *scale >= EditorCommand::kMinimumScale &&
                *scale <= EditorCommand::kMaximumScale)
                return std::string();
            return "'" + text + "' is not a scale from " + range + " (pixels per point)";
        },
        range);
}

// Whether the parameter a drag turns sits at the end it heads for, where the knob stops.
std::function<bool()> atTheEnd(const UnitHandle& unit, const KnobDrag& gesture) {
    const std::uint32_t id = gesture.parameter();
    for (const ParameterDescription& parameter : unit.parameters())
        if (parameter.id == id) {
            const bool up = gesture.dy > 0;
            const float end = up ? parameter.maxValue : parameter.minValue;
            return [&unit, id, up, end] {
                const float value = unit.parameter(id);
                return up ? value >= end : value <= end;
            };
        }
    throw HostError("the plug-in has no parameter " + std::to_string(id) + " for the " +
                    gesture.knob + " knob");
}

} // namespace

EditorCommand::EditorCommand(CLI::App& app)
    : Command(app, "editor", "Open the plug-in's editor as a host does and write a picture of it") {
    command_->add_option("--png", pngPath_, "The PNG file to write")->required();
    command_->add_flag(
        "--advanced", advanced_,
        "Click the ADVANCED toggle, after any --set and large-knob drag, to show the six "
        "small knobs");
    command_
        ->add_option("--set", assignments_,
                     "Set a parameter through the host API, by name (any case) or ID: mix=0.8 "
                     "(repeatable); the editor picks it up at its next poll")
        ->allow_extra_args(false)
        ->take_all();
    command_
        ->add_option("--drag", drags_,
                     "Drag a knob DY points up (negative: down; at most " +
                         numberText(static_cast<float>(KnobDrag::kLongestDrag)) +
                         " either way), after any --set; 200 points sweep the whole range "
                         "(repeatable). Knobs: " +
                         knobList() +
                         ". The large ones are dragged in basic mode, the small ones (which "
                         "need --advanced) after the switch")
        ->allow_extra_args(false)
        ->take_all();
    command_->add_option("--scale", scale_, "Pixels per point of the picture")
        ->check(scaleRange())
        ->capture_default_str();
}

int EditorCommand::run() {
    std::vector<KnobDrag> gestures;
    for (const std::string& text : drags_) {
        gestures.push_back(KnobDrag::parse(text));
        if (!advanced_ && !KnobDrag::inBasicMode(gestures.back().knob))
            throw HostError("--drag '" + text + "': the " + gestures.back().knob +
                            " knob shows only in advanced mode; add --advanced");
    }
    // By render's rules for outputs, and before anything is drawn: a bad path costs no work.
    AtomicOutputFile picture(pngPath_);

    const PluginHost plugin = PluginHost::forOption(pluginPath_);
    // Declared first so it goes last: the editor polls the unit while it exists.
    UnitHandle unit = plugin.open();
    const ParameterResolver resolver(unit.parameters());
    std::vector<ParameterSetting> settings;
    for (const std::string& assignment : assignments_)
        settings.push_back(resolver.resolve(assignment));

    // Text is rasterised at the screen's scale; a picture at another scale would be blurred.
    NSScreen::mainScreen()->setBackingScaleFactor(scale_);
    PluginEditor editor(unit.get(), kPreferredSize);
    const EditorControls controls(*editor.view());

    // As automation would: through the host API, for the editor's poll to find.
    for (const ParameterSetting& setting : settings)
        unit.setParameter(setting.id, setting.value, "the plug-in refuses " + setting.name);
    PluginEditor::runMainLoop(kSettleSeconds);

    // Each knob is dragged while it is shown: the large ones before the switch to advanced
    // mode, the small ones after it.
    auto dragKnobs = [&](bool large) {
        for (const KnobDrag& gesture : gestures)
            if (KnobDrag::inBasicMode(gesture.knob) == large)
                editor.drag(EditorControls::centreInWindow(controls.knob(gesture.knob)), gesture.dy,
                            atTheEnd(unit, gesture));
    };
    dragKnobs(true);
    if (advanced_) {
        PluginEditor::runMainLoop(kSettleSeconds);
        editor.click(EditorControls::centreInWindow(controls.toggle()));
        dragKnobs(false);
    }
    PluginEditor::runMainLoop(kSettleSeconds);

    const auto png = PNGFile::encode(LayerRenderer::renderViewToBitmap(*editor.view(), scale_));
    if (!png)
        throw HostError("cannot draw the editor's picture at a scale of " + numberText(scale_));
    picture.write(png->data(), png->size());
    picture.commit();
    const NSRect frame = editor.view()->frame();
    std::printf("wrote %s: %s mode, %.0f x %.0f points at %gx\n", pngPath_.c_str(),
                advanced_ ? "advanced" : "basic", NSWidth(frame), NSHeight(frame), scale_);
    return 0;
}

} // namespace Quavelle::Host
