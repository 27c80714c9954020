/*
 * Keeps two parameter trees in step with one Audio Unit. Each tree is filled from the unit's
 * current values before its observer is attached. From then on a control's change goes through the
 * observer straight to the unit, while a repeating timer reads the unit back and updates nodes
 * that differ. The callbacks and the timer hold the bridge weakly and check both it and its handle
 * before touching the unit.
 */
#include "editor/AUv2ParameterBridge.h"

#include "editor/QuavelleParameterTree.h"
#include "params/ParamInfo.h"

#include <AudioToolbox/AudioUnitProperties.h>

namespace {

// The bypass property: a UInt32, nonzero while the effect is bypassed.
OSStatus readBypass(AudioUnit unit, AUValue& bypassed) {
    UInt32 value = 0;
    UInt32 size = sizeof(value);
    const OSStatus status = AudioUnitGetProperty(unit, kAudioUnitProperty_BypassEffect,
                                                 kAudioUnitScope_Global, 0, &value, &size);
    // On an error or an unexpected size the caller's value stays as it was, so callers set a
    // fallback before the call.
    if (status == noErr && size == sizeof(value))
        bypassed = value != 0 ? 1.0f : 0.0f;
    return status;
}

} // namespace

AUv2ParameterBridge::~AUv2ParameterBridge() {
    stopSync();
}

std::shared_ptr<AUv2ParameterBridge> AUv2ParameterBridge::initWithAudioUnit(AudioUnit audioUnit) {
    if (!NSObject::init())
        return nullptr;
    audioUnit_ = audioUnit;
    createParameterTree();
    createBypassTree();
    return self<AUv2ParameterBridge>();
}

void AUv2ParameterBridge::createParameterTree() {
    // The raw this is used only during this call: the builder asks once per parameter and does not
    // keep the function.
    setParameterTree(
        createQuavelleParameterTree([this](AUParameterAddress address, AUValue defaultValue) {
            // A failed read leaves the default in place.
            AudioUnitParameterValue value = defaultValue;
            AudioUnitGetParameter(audioUnit_, static_cast<AudioUnitParameterID>(address),
                                  kAudioUnitScope_Global, 0, &value);
            return value;
        }));

    // Installed only now, so the initial values above are not written back to the unit.
    const std::weak_ptr<AUv2ParameterBridge> weakBridge = weakSelf<AUv2ParameterBridge>();
    // The bridge owns the tree and the tree owns this callback, so a strong capture would form a
    // cycle and the destructor would never run.
    parameterTree_->setImplementorValueObserver(
        [weakBridge](AUParameter* parameter, AUValue value) {
            const auto bridge = weakBridge.lock();
            if (!bridge || bridge->audioUnit() == nullptr)
                return;
            AudioUnitSetParameter(bridge->audioUnit(),
                                  static_cast<AudioUnitParameterID>(parameter->address()),
                                  kAudioUnitScope_Global, 0, value, 0);
        });
    parameterTree_->setImplementorValueProvider([weakBridge](AUParameter* parameter) -> AUValue {
        const auto bridge = weakBridge.lock();
        // A tree can outlive its bridge in a view's hands; the node then answers with its own last
        // value.
        if (!bridge || bridge->audioUnit() == nullptr)
            return parameter->value();
        AudioUnitParameterValue value = 0;
        AudioUnitGetParameter(bridge->audioUnit(),
                              static_cast<AudioUnitParameterID>(parameter->address()),
                              kAudioUnitScope_Global, 0, &value);
        return value;
    });
}

void AUv2ParameterBridge::createBypassTree() {
    AUValue bypassed = 0;
    readBypass(audioUnit_, bypassed);
    bypassTree_ = createQuavelleBypassTree(bypassed);

    const std::weak_ptr<AUv2ParameterBridge> weakBridge = weakSelf<AUv2ParameterBridge>();
    bypassTree_->setImplementorValueObserver([weakBridge](AUParameter*, AUValue value) {
        const auto bridge = weakBridge.lock();
        if (!bridge || bridge->audioUnit() == nullptr)
            return;
        // The node holds a float but the property is an integer switch: 0.5 still counts as
        // running, 0.51 as bypassed.
        const UInt32 bypass = value > 0.5f ? 1 : 0;
        AudioUnitSetProperty(bridge->audioUnit(), kAudioUnitProperty_BypassEffect,
                             kAudioUnitScope_Global, 0, &bypass, sizeof(bypass));
    });
}

void AUv2ParameterBridge::startSync() {
    // An earlier timer would otherwise keep polling, unreachable, for the bridge's lifetime.
    stopSync();
    const std::weak_ptr<AUv2ParameterBridge> weakBridge = weakSelf<AUv2ParameterBridge>();
    setSyncTimer(NSTimer::scheduledTimerWithTimeInterval(
        kSyncInterval, true, [weakBridge](const std::shared_ptr<NSTimer>& timer) {
            // The run loop keeps the timer alive, so the timer must not keep the bridge alive. The
            // first tick that finds the bridge, its handle or the unit gone ends the timer.
            const auto bridge = weakBridge.lock();
            if (!bridge || bridge->audioUnit() == nullptr || !bridge->pollParameters() ||
                !bridge->pollBypass())
                timer->invalidate();
        }));
}

void AUv2ParameterBridge::stopSync() {
    if (syncTimer_)
        syncTimer_->invalidate();
    setSyncTimer(nullptr);
}

bool AUv2ParameterBridge::pollParameters() {
    if (!parameterTree_)
        return true;
    for (const auto& parameter : parameterTree_->allParameters()) {
        AudioUnitParameterValue value = 0;
        const OSStatus status = AudioUnitGetParameter(
            audioUnit_, static_cast<AudioUnitParameterID>(parameter->address()),
            kAudioUnitScope_Global, 0, &value);
        // Only a dead instance ends the pass and, through the false result, the timer. Another
        // error skips this one parameter until the next tick.
        if (status == badComponentInstance)
            return false;
        if (status != noErr)
            continue;
        if (parameter->value() != value)
            parameter->setValue(value, nullptr);
    }
    return true;
}

bool AUv2ParameterBridge::pollBypass() {
    const auto bypass =
        bypassTree_ ? bypassTree_->parameterWithAddress(Quavelle::kParamBypass) : nullptr;
    if (!bypass)
        return true;
    // Starting from the node's own value makes a read that fills in nothing compare equal below,
    // so the node is left alone.
    AUValue bypassed = bypass->value();
    const OSStatus status = readBypass(audioUnit_, bypassed);
    if (status == badComponentInstance)
        return false;
    if (status == noErr && bypass->value() != bypassed)
        bypass->setValue(bypassed, nullptr);
    return true;
}
