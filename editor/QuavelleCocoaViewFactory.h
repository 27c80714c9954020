#pragma once

#include <AppKit/AUCocoaUIBase.h>
#include <AppKit/NSView.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <string>

// What a host finds by the name the effect's Cocoa view property gives: it makes one editor
// view per request, each with its own parameter bridge polling the Audio Unit, and ties the
// bridge's life to the view's. Keeps no state between calls. Main thread only.
class QuavelleCocoaViewFactory : public NSObject, public AUCocoaUIBase {
public:
    unsigned interfaceVersion() override;
    // Always 400 x 640 points, whatever size the host prefers.
    std::shared_ptr<NSView> uiViewForAudioUnit(AudioUnit audioUnit, NSSize preferredSize) override;
    std::string description() const override;
};
