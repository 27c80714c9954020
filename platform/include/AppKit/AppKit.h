#pragma once

#include <AppKit/AUCocoaUIBase.h>
#include <AppKit/LayerBitmap.h>
#include <AppKit/LayerRenderer.h>
#include <AppKit/NSAnimationContext.h>
#include <AppKit/NSBezierPath.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSEvent.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSResponder.h>
#include <AppKit/NSScreen.h>
#include <AppKit/NSView.h>
#include <AppKit/NSViewAnimator.h>
#include <AppKit/NSWindow.h>
#include <Foundation/Foundation.h>
#include <QuartzCore/QuartzCore.h>
