#include "formats/EmbeddedEditor.h"

#include "editor/QuavelleView.h"

#include <AppKit/NSScreen.h>
#include <CoreFoundation/CFBundlePrivate.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSRunLoop.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Quavelle {

namespace {

// The panel finds its artwork and version through the bundle that holds its code. This binary
// lives two folders down in its bundle (LV2's Contents/MacOS, VST3's Contents/x86_64-linux),
// and loading that bundle's executable registers this very binary (already loaded by the
// host, so the same one) as the bundle's code. It also keeps the binary loaded for the life of
// the process, so no timer or cache of the toolkit outlives its code.
void registerOwnBundle() {
    // A binary that carries its bundle inside it (the CLAP plug-in) has registered it already.
    if (QCFBundleGetBundleContainingAddress(reinterpret_cast<const void*>(&registerOwnBundle)))
        return;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&registerOwnBundle), &info) == 0 ||
        info.dli_fname == nullptr)
        return;
    const std::filesystem::path binary = info.dli_fname;
    const auto bundle =
        NSBundle::bundleWithPath(binary.parent_path().parent_path().parent_path().string());
    if (bundle)
        CFBundleLoadExecutable(bundle->CFBundle());
}

} // namespace

std::unique_ptr<EmbeddedEditor> EmbeddedEditor::create(Options options) {
    if (options.parent == 0 || !(options.scale > 0 && options.scale <= kLargestScale))
        return nullptr;
    registerOwnBundle();
    // Before anything is made, so every time the toolkit reads is on the chosen clock. The run
    // loop is the process's: the editor opened last chooses, so one opened after a host's clock
    // went away runs on the real clock again.
    double clockStart = 0;
    if (options.clock) {
        const double start = options.clock();
        clockStart = std::isfinite(start) ? start : 0;
        NSRunLoop::mainRunLoop()->useTestClock(clockStart);
    } else {
        NSRunLoop::mainRunLoop()->useRealClock();
    }
    // Text layers take the screen's scale when they are made, so it is set first.
    NSScreen::mainScreen()->setBackingScaleFactor(options.scale);

    auto bridge = NSObject::alloc<HostParameterBridge>()->initWithHost(options.parameters);
    auto view = NSObject::alloc<QuavelleView>()->initWithFrame(
        NSMakeRect(0, 0, kPanelSize.width, kPanelSize.height));
    if (!bridge || !view)
        return nullptr;
    view->setParameterTree(bridge->parameterTree());
    view->setBypassTree(bridge->bypassTree());

    auto window = X11EditorWindow::create(options.parent, view, options.scale);
    if (!window)
        return nullptr;
    const std::weak_ptr<HostParameterBridge> weakBridge = bridge;
    window->setPointerHandlers(
        [weakBridge] {
            if (const auto bridge = weakBridge.lock())
                bridge->beginGesture();
        },
        [weakBridge] {
            if (const auto bridge = weakBridge.lock())
                bridge->endGesture();
        });
    return std::unique_ptr<EmbeddedEditor>(new EmbeddedEditor(
        std::move(bridge), std::move(window), std::move(options.clock), clockStart));
}

EmbeddedEditor::EmbeddedEditor(std::shared_ptr<HostParameterBridge> bridge,
                               std::unique_ptr<X11EditorWindow> window,
                               std::function<double()> clock, double clockStart)
    : bridge_(std::move(bridge)), window_(std::move(window)), clock_(std::move(clock)),
      clockSeconds_(clockStart) {}

double EmbeddedEditor::clockNow() {
    const double reading = clock_();
    if (reading > clockSeconds_) // not NaN, and on
        clockSeconds_ = std::min(reading, clockSeconds_ + kLongestClockStep);
    return clockSeconds_;
}

void EmbeddedEditor::idle() {
    const auto mainLoop = NSRunLoop::mainRunLoop();
    // The host's time first, so what the events below start begins at it.
    if (clock_)
        mainLoop->runUntilDate(clockNow());
    // Pointer events before the queues, so the main-queue updates they cause run in this turn.
    window_->handleEvents();
    NSRunLoop::currentRunLoop()->runPending();
    // A host may call from a thread of its own; the main queue's tasks belong to this editor.
    if (NSRunLoop::currentRunLoop() != mainLoop)
        mainLoop->runPending();
    window_->drawChanges();
}

} // namespace Quavelle
