#pragma once

#include <AppKit/NSEvent.h>
#include <Foundation/NSObject.h>

#include <memory>

class NSResponder : public NSObject {
public:
    // Each handler passes the event on to nextResponder() unless a subclass overrides it.
    virtual void mouseDown(const NSEvent& event);
    virtual void mouseDragged(const NSEvent& event);
    virtual void mouseUp(const NSEvent& event);
    virtual void scrollWheel(const NSEvent& event);

    // NO; a window makes a view that says YES its first responder when it takes a mouse-down.
    virtual bool acceptsFirstResponder() const;
    virtual std::shared_ptr<NSResponder> nextResponder() const;
};
