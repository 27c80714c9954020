/*
 * Opens a plug-in's Cocoa view in a window and plays mouse input into it. The constructor does the
 * opening as a fixed chain: read the unit's view property, load the bundle it names, find the
 * factory class by name, have it build the view, then put that in a window. A failed link throws
 * HostError, so a constructed object has both a view and a window, and click and drag use window_
 * without checking it. The editor's timers and queued tasks get their time from runMainLoop.
 */
#include "host/PluginEditor.h"

#include "host/CFText.h"
#include "host/CodeText.h"
#include "host/HostError.h"

#include <AppKit/AUCocoaUIBase.h>
#include <CoreFoundation/CFRef.h>
#include <Foundation/NSRunLoop.h>
#include <Foundation/ObjCClass.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Quavelle::Host {

namespace {

// A drag is sent as moves of at most this many points, as a hand would make it.
constexpr double kDragStep = 5;

std::string pathOf(CFURLRef url) {
    const CFRef<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle), kCFAdopt);
    return textOf(path.get());
}

// The property's contents: the bundle URL and one or more class names, all owned here.
struct CocoaViewInfo {
    CFRef<CFURLRef> bundle;
    std::vector<CFRef<CFStringRef>> classNames;
};

// Asks for the property's size first, because the record varies in length, then fetches it into a
// buffer of matching length.
CocoaViewInfo readCocoaViewInfo(AudioUnit unit) {
    UInt32 size = 0;
    Boolean writable = false;
    OSStatus status = AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_CocoaUI,
                                               kAudioUnitScope_Global, 0, &size, &writable);
    if (status != noErr)
        throw HostError("the plug-in offers no editor: " + statusText(status));
    // This check also keeps the subtraction below from wrapping and guarantees room for at least
    // one class name.
    if (size < sizeof(AudioUnitCocoaViewInfo))
        throw HostError("the plug-in's editor property is " + std::to_string(size) +
                        " bytes, too small to name an editor");

    // The record ends in an array of class names as long as the size says; the fields are
    // copied out of the bytes the unit filled.
    const std::size_t names = (size - sizeof(CFURLRef)) / sizeof(CFStringRef);
    // With 8-byte pointers a size of 24 gives (24 - 8) / 8 = 2 names. The zero fill makes entries
    // the unit leaves unwritten read as null.
    std::vector<unsigned char> bytes(sizeof(CFURLRef) + names * sizeof(CFStringRef), 0);
    UInt32 capacity = static_cast<UInt32>(bytes.size());
    status = AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0,
                                  bytes.data(), &capacity);
    CocoaViewInfo info;
    CFURLRef bundle = nullptr;
    std::memcpy(&bundle, bytes.data(), sizeof bundle);
    info.bundle = CFRef<CFURLRef>(bundle, kCFAdopt);
    for (std::size_t i = 0; i < names; ++i) {
        CFStringRef name = nullptr;
        std::memcpy(&name, bytes.data() + sizeof(CFURLRef) + i * sizeof(CFStringRef), sizeof name);
        info.classNames.emplace_back(name, kCFAdopt);
    }
    // Checked only after the references have been adopted, so whatever the unit filled in before
    // failing is still released.
    if (status != noErr)
        throw HostError("the plug-in cannot say where its editor is: " + statusText(status));
    if (!info.bundle || info.classNames.empty() || !info.classNames.front())
        throw HostError("the plug-in's editor property names no bundle or no class");
    return info;
}

} // namespace

PluginEditor::PluginEditor(AudioUnit unit, NSSize preferredSize) {
    const CocoaViewInfo info = readCocoaViewInfo(unit);
    const std::string bundlePath = pathOf(info.bundle.get());
    const CFRef<CFBundleRef> bundle(CFBundleCreate(kCFAllocatorDefault, info.bundle.get()),
                                    kCFAdopt);
    if (!bundle)
        throw HostError("no editor bundle at '" + bundlePath + "'");
    CFRef<CFErrorRef> loadError;
    if (!CFBundleLoadExecutableAndReturnError(bundle.get(), loadError.receive())) {
        const CFRef<CFStringRef> reason(
            loadError ? CFErrorCopyDescription(loadError.get()) : nullptr, kCFAdopt);
        throw HostError("cannot load the editor bundle '" + bundlePath + "'" +
                        (reason ? ": " + textOf(reason.get()) : std::string()));
    }

    const std::string className = textOf(info.classNames.front().get());
    // The lookup must follow the load, since loading the bundle is what registers its classes.
    const Class factoryClass = NSClassFromString(className);
    if (!factoryClass)
        throw HostError("the editor bundle '" + bundlePath + "' has no class '" + className + "'");
    const std::shared_ptr<NSObject> factoryObject = factoryClass->create();
    const auto factory = std::dynamic_pointer_cast<AUCocoaUIBase>(factoryObject);
    if (!factory)
        throw HostError("'" + className + "' is not an editor view factory");
    description_ = factoryObject->description();

    editorView_ = factory->uiViewForAudioUnit(unit, preferredSize);
    if (!editorView_)
        throw HostError("the editor's view factory '" + className + "' made no view");
    // The window takes the size the view came out with, which may differ from preferredSize.
    const NSRect frame = editorView_->frame();
    window_ = NSObject::alloc<NSWindow>()->initWithContentRect(
        NSMakeRect(0, 0, NSWidth(frame), NSHeight(frame)));
    window_->setContentView(editorView_);
}

PluginEditor::~PluginEditor() = default;

void PluginEditor::click(NSPoint point) {
    window_->sendEvent(NSEvent::mouseEvent(NSEventTypeLeftMouseDown, point));
    window_->sendEvent(NSEvent::mouseEvent(NSEventTypeLeftMouseUp, point));
}

// At dy = 12 the move count is ceil(12 / 5) = 3, each of 4 points; dy = 0 still sends one move.
// Positions are computed from the start point, so rounding does not build up. settled is asked
// before each move, the first included, and the release lands on the last point sent, which may
// fall short of the full distance.
void PluginEditor::drag(NSPoint from, double dy, const std::function<bool()>& settled) {
    window_->sendEvent(NSEvent::mouseEvent(NSEventTypeLeftMouseDown, from));
    const double steps = std::max(1.0, std::ceil(std::abs(dy) / kDragStep));
    NSPoint at = from;
    for (double step = 1; step <= steps && !(settled && settled()); ++step) {
        at = NSMakePoint(from.x, from.y + dy * step / steps);
        window_->sendEvent(NSEvent::mouseEvent(NSEventTypeLeftMouseDragged, at));
    }
    window_->sendEvent(NSEvent::mouseEvent(NSEventTypeLeftMouseUp, at));
}

void PluginEditor::runMainLoop(double seconds) {
    NSRunLoop::mainRunLoop()->runForInterval(seconds);
}

} // namespace Quavelle::Host
