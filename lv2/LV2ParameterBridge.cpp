/*
 * Keeps two parameter trees in step with the host's control ports. A change made in the editor
 * reaches a tree's implementor observer, then write, which sends it to the host inside a touch
 * gesture; a host value enters through portEvent and bypasses that observer, so nothing echoes
 * back. beginGesture and endGesture decide whether a touch spans many writes or just one, with
 * touched_ recording the ports still held.
 */
#include "lv2/LV2ParameterBridge.h"

#include "editor/QuavelleParameterTree.h"

namespace {

// LV2's port protocol 0: a control port's value as one float.
constexpr std::uint32_t kFloatProtocol = 0;

// The enabled port is 1 while the effect runs; the bypass parameter is 1 while it does not.
AUValue bypassOf(float enabled) {
    return enabled > 0.5f ? 0.0f : 1.0f;
}

float enabledOf(AUValue bypassed) {
    return bypassed > 0.5f ? 0.0f : 1.0f;
}

} // namespace

// Releases ports still held, so the host's touch struct must remain valid until the bridge is
// gone.
LV2ParameterBridge::~LV2ParameterBridge() {
    endGesture();
}

std::shared_ptr<LV2ParameterBridge> LV2ParameterBridge::initWithHost(const Host& host) {
    if (!NSObject::init())
        return nullptr;
    host_ = host;
    parameterTree_ = createQuavelleParameterTree(
        [](AUParameterAddress, AUValue defaultValue) { return defaultValue; });
    // Installed after the initial values, so those are not written to the host.
    const std::weak_ptr<LV2ParameterBridge> weakBridge = weakSelf<LV2ParameterBridge>();
    parameterTree_->setImplementorValueObserver(
        [weakBridge](AUParameter* parameter, AUValue value) {
            // The bridge owns the trees and the trees own their observers, so a strong pointer
            // here would form a cycle and the destructor would never run. Once the bridge is gone,
            // a late change does nothing.
            if (const auto bridge = weakBridge.lock();
                bridge && parameter->address() < Quavelle::kParamCount)
                bridge->write(static_cast<std::uint32_t>(parameter->address()), value);
        });
    bypassTree_ = createQuavelleBypassTree(0.0f);
    bypassTree_->setImplementorValueObserver([weakBridge](AUParameter*, AUValue value) {
        if (const auto bridge = weakBridge.lock())
            bridge->write(Quavelle::LV2::kEnabledPort, enabledOf(value));
    });
    return self<LV2ParameterBridge>();
}

void LV2ParameterBridge::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                                   const void* buffer) {
    if (format != kFloatProtocol || size != sizeof(float) || buffer == nullptr ||
        port >= kControlPorts)
        return;
    const float received = *static_cast<const float*>(buffer);
    const bool enabledPort = port == Quavelle::LV2::kEnabledPort;
    const AUValue value = enabledPort ? bypassOf(received) : received;
    const auto parameter = enabledPort ? bypassTree_->parameterWithAddress(Quavelle::kParamBypass)
                                       : parameterTree_->parameterWithAddress(port);
    if (parameter && parameter->value() != value)
        // No originator: every knob follows, and the implementor observer, which writes to
        // the host, is not called.
        parameter->setValue(value, nullptr);
}

void LV2ParameterBridge::beginGesture() {
    // A begin without a matching end must not carry its held ports into the new gesture.
    endGesture();
    gestureOpen_ = true;
}

void LV2ParameterBridge::endGesture() {
    gestureOpen_ = false;
    for (std::uint32_t port = 0; port < kControlPorts; ++port) {
        if (touched_[port])
            touch(port, false);
        touched_[port] = false;
    }
}

void LV2ParameterBridge::write(std::uint32_t port, AUValue value) {
    if (host_.write == nullptr)
        return;
    // Within one gesture, three writes to port 2 give touch on, three values, touch off at
    // endGesture. Outside a gesture, each write gives touch on, value, touch off, and the flag
    // stays false.
    if (!touched_[port])
        touch(port, true);
    touched_[port] = gestureOpen_;
    host_.write(host_.controller, port, sizeof(float), kFloatProtocol, &value);
    if (!gestureOpen_)
        touch(port, false);
}

void LV2ParameterBridge::touch(std::uint32_t port, bool grabbed) const {
    if (host_.touch != nullptr && host_.touch->touch != nullptr)
        host_.touch->touch(host_.touch->handle, port, grabbed);
}
