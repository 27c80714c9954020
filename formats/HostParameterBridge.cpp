/*
 * Keeps the two parameter trees the panel's controls bind to and carries their edits to the host's
 * callbacks. Edits arrive through the implementor observers and pass to write(); values from the
 * host enter by setValue(), which bypasses those observers, so they are not echoed. While a
 * pointer gesture is open, inGesture_ marks the values already written in it, and endGesture
 * closes those.
 */
#include "formats/HostParameterBridge.h"

#include "editor/QuavelleParameterTree.h"

HostParameterBridge::~HostParameterBridge() {
    // A host that saw a gesture begin also sees it end when the bridge goes away mid-drag.
    endGesture();
}

std::shared_ptr<HostParameterBridge> HostParameterBridge::initWithHost(Host host) {
    if (!NSObject::init())
        return nullptr;
    host_ = std::move(host);
    parameterTree_ = createQuavelleParameterTree(
        [](AUParameterAddress, AUValue defaultValue) { return defaultValue; });
    // Installed after the initial values, so those are not written to the host.
    const std::weak_ptr<HostParameterBridge> weakBridge = weakSelf<HostParameterBridge>();
    parameterTree_->setImplementorValueObserver(
        [weakBridge](AUParameter* parameter, AUValue value) {
            if (const auto bridge = weakBridge.lock();
                bridge && parameter->address() < Quavelle::kParamCount)
                bridge->write(static_cast<std::uint32_t>(parameter->address()), value);
        });
    bypassTree_ = createQuavelleBypassTree(0.0f);
    bypassTree_->setImplementorValueObserver([weakBridge](AUParameter*, AUValue value) {
        if (const auto bridge = weakBridge.lock())
            bridge->write(Quavelle::kParamBypass, value);
    });
    return self<HostParameterBridge>();
}

void HostParameterBridge::setValue(std::uint32_t id, float value) {
    if (!Quavelle::isCoreValue(id))
        return;
    const auto parameter = id == Quavelle::kParamBypass
                               ? bypassTree_->parameterWithAddress(Quavelle::kParamBypass)
                               : parameterTree_->parameterWithAddress(id);
    if (parameter && parameter->value() != value)
        // No originator: every knob follows, and the implementor observer, which writes to
        // the host, is not called.
        parameter->setValue(value, nullptr);
}

void HostParameterBridge::beginGesture() {
    // Closes what an earlier begin without an end left open.
    endGesture();
    gestureOpen_ = true;
}

void HostParameterBridge::endGesture() {
    gestureOpen_ = false;
    for (std::uint32_t id = 0; id < Quavelle::kCoreValueCount; ++id) {
        if (inGesture_[id] && host_.gesture)
            host_.gesture(id, false);
        inGesture_[id] = false;
    }
}

// Inside an open gesture, two writes of one ID reach the host as begin, write, write, and
// endGesture sends the end. Outside one, each write gets its own begin and end.
void HostParameterBridge::write(std::uint32_t id, AUValue value) {
    if (!host_.write)
        return;
    if (!inGesture_[id] && host_.gesture)
        host_.gesture(id, true);
    inGesture_[id] = gestureOpen_;
    host_.write(id, value);
    if (!gestureOpen_ && host_.gesture)
        host_.gesture(id, false);
}
