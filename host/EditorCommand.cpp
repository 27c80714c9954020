#include "host/EditorCommand.h"

#include "host/EditorControls.h"
#include "host/HostError.h"
#include "host/KnobDrag.h"
#include "host/ParameterResolver.h"
#include "host/PluginEditor.h"
#include "host/PluginHost.h"

#include <AppKit/LayerRenderer.h>
#include <AppKit/NSScreen.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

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

// Refused before anything is drawn, so a bad path costs no work and leaves nothing behind.
void checkWritable(const std::string& path) {
    const std::filesystem::path target(path);
    std::error_code error;
    if (std::filesystem::is_directory(target, error))
        throw HostError("cannot write '" + path + "': it is a folder");
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    if (!std::filesystem::is_directory(folder, error) || ::access(folder.c_str(), W_OK) != 0)
        throw HostError("cannot write '" + path + "': no writable folder '" + folder.string() +
                        "'");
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
                     "Drag a knob DY points up (negative: down), after any --set; 200 points "
                     "sweep the whole range (repeatable). Knobs: " +
                         knobList() +
                         ". The large ones are dragged in basic mode, the small ones (which "
                         "need --advanced) after the switch")
        ->allow_extra_args(false)
        ->take_all();
    command_->add_option("--scale", scale_, "Pixels per point of the picture")
        ->check(CLI::Range(0.25, kMaximumScale))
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
    checkWritable(pngPath_);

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
                editor.drag(EditorControls::centreInWindow(controls.knob(gesture.knob)),
                            gesture.dy);
    };
    dragKnobs(true);
    if (advanced_) {
        PluginEditor::runMainLoop(kSettleSeconds);
        editor.click(EditorControls::centreInWindow(controls.toggle()));
        dragKnobs(false);
    }
    PluginEditor::runMainLoop(kSettleSeconds);

    if (!LayerRenderer::writeViewPNG(*editor.view(), pngPath_, scale_))
        throw HostError("cannot write '" + pngPath_ + "'");
    const NSRect frame = editor.view()->frame();
    std::printf("wrote %s: %s mode, %.0f x %.0f points at %gx\n", pngPath_.c_str(),
                advanced_ ? "advanced" : "basic", NSWidth(frame), NSHeight(frame), scale_);
    return 0;
}

} // namespace Quavelle::Host
