#pragma once

// The host's view-factory protocol. A factory class derives from NSObject and from this, and
// registers itself by name (QUAVELLE_REGISTER_CLASS); a host creates it through
// NSClassFromString(name)->create() and reaches this interface with
// std::dynamic_pointer_cast<AUCocoaUIBase>.

#include <AppKit/NSView.h>
#include <AudioToolbox/AUComponent.h>
#include <Foundation/NSGeometry.h>

#include <memory>

class AUCocoaUIBase {
public:
    virtual ~AUCocoaUIBase();

    virtual unsigned interfaceVersion() = 0;
    // Called on the main thread; the host owns the returned view.
    virtual std::shared_ptr<NSView> uiViewForAudioUnit(AudioUnit audioUnit,
                                                       NSSize preferredSize) = 0;
};
