#include "editor/QuavelleCocoaViewFactory.h"

#include "editor/AUv2ParameterBridge.h"
#include "editor/QuavelleView.h"

#include <Foundation/ObjCClass.h>

namespace {

// The association is found by this string's address, not by its text.
constexpr char kParameterBridgeKey[] = "parameterBridge";

constexpr NSRect kViewFrame = NSMakeRect(0, 0, 400, 640);

} // namespace

// Registered when the bundle's executable is loaded, so a host finds the class by name.
QUAVELLE_REGISTER_CLASS(QuavelleCocoaViewFactory);

unsigned QuavelleCocoaViewFactory::interfaceVersion() {
    return 0;
}

std::string QuavelleCocoaViewFactory::description() const {
    return "Quavelle View Factory";
}

std::shared_ptr<NSView> QuavelleCocoaViewFactory::uiViewForAudioUnit(AudioUnit audioUnit, NSSize) {
    const auto bridge = NSObject::alloc<AUv2ParameterBridge>()->initWithAudioUnit(audioUnit);
    const auto view = NSObject::alloc<QuavelleView>()->initWithFrame(kViewFrame);
    if (!view)
        return nullptr;
    // The trees reach the controls before the first poll can run.
    view->setParameterTree(bridge->parameterTree());
    view->setBypassTree(bridge->bypassTree());
    bridge->startSync();
    // The view now owns the bridge; closing the editor stops the polling.
    objc_setAssociatedObject(view.get(), kParameterBridgeKey, bridge,
                             OBJC_ASSOCIATION_RETAIN_NONATOMIC);
    return view;
}
