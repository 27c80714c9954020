#include "lv2/LV2Editor.h"

#include "editor/QuavelleView.h"

#include <AppKit/NSScreen.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSRunLoop.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Quavelle::LV2 {

namespace {

// The panel finds its artwork and version through the bundle that holds its code. This binary
// lives in Quavelle.lv2/Contents/MacOS, and loading that bundle's executable registers this
// very binary (already loaded by the host, so the same one) as the bundle's code. It also keeps
// the binary loaded for the life of the process, so no timer or cache of the toolkit outlives
// its code.
void registerOwnBundle() {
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

std::unique_ptr<LV2Editor> LV2Editor::create(const Host& host) {
    if (host.parent == 0)
        return nullptr;
    registerOwnBundle();
    // Before anything is made, so every time the toolkit reads is on the chosen clock. The run
    // loop is the process's: the editor opened last chooses, so one opened after a host's clock
    // went away runs on the real clock again.
    double clockStart = 0;
    if (host.clock != nullptr) {
        const double start = host.clock->seconds(host.clock->handle);
        clockStart = std::isfinite(start) ? start : 0;
        NSRunLoop::mainRunLoop()->useTestClock(clockStart);
    } else {
        NSRunLoop::mainRunLoop()->useRealClock();
    }
    // Text layers take the screen's scale when they are made, so it is set first.
    NSScreen::mainScreen()->setBackingScaleFactor(host.scale);

    auto bridge = NSObject::alloc<LV2ParameterBridge>()->initWithHost(host.parameters);
    auto view = NSObject::alloc<QuavelleView>()->initWithFrame(
        NSMakeRect(0, 0, kPanelSize.width, kPanelSize.height));
    if (!bridge || !view)
        return nullptr;
    view->setParameterTree(bridge->parameterTree());
    view->setBypassTree(bridge->bypassTree());

    auto window = X11EditorWindow::create(host.parent, view, host.scale);
    if (!window)
        return nullptr;
    const std::weak_ptr<LV2ParameterBridge> weakBridge = bridge;
    window->setPointerHandlers(
        [weakBridge] {
            if (const auto bridge = weakBridge.lock())
                bridge->beginGesture();
        },
        [weakBridge] {
            if (const auto bridge = weakBridge.lock())
                bridge->endGesture();
        });
    if (host.resize != nullptr && host.resize->ui_resize != nullptr)
        host.resize->ui_resize(host.resize->handle, window->pixelWidth(), window->pixelHeight());
    return std::unique_ptr<LV2Editor>(
        new LV2Editor(std::move(bridge), std::move(window), host.clock, clockStart));
}

LV2Editor::LV2Editor(std::shared_ptr<LV2ParameterBridge> bridge,
                     std::unique_ptr<X11EditorWindow> window, const HostClock* clock,
                     double clockStart)
    : bridge_(std::move(bridge)), window_(std::move(window)), clock_(clock),
      clockSeconds_(clockStart) {}

double LV2Editor::clockNow() {
    const double reading = clock_->seconds(clock_->handle);
    if (reading > clockSeconds_) // not NaN, and on
        clockSeconds_ = std::min(reading, clockSeconds_ + kLongestClockStep);
    return clockSeconds_;
}

void LV2Editor::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                          const void* buffer) {
    bridge_->portEvent(port, size, format, buffer);
}

void LV2Editor::idle() {
    const auto mainLoop = NSRunLoop::mainRunLoop();
    // The host's time first, so what the events below start begins at it.
    if (clock_ != nullptr)
        mainLoop->runUntilDate(clockNow());
    // Pointer events before the queues, so the main-queue updates they cause run in this turn.
    window_->handleEvents();
    NSRunLoop::currentRunLoop()->runPending();
    // A host may call from a thread of its own; the main queue's tasks belong to this editor.
    if (NSRunLoop::currentRunLoop() != mainLoop)
        mainLoop->runPending();
    window_->drawChanges();
}

} // namespace Quavelle::LV2
