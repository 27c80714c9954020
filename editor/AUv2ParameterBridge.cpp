/*
 * Keeps one Audio Unit and the tree behind the editor's knobs in step, in both directions. Tree to
 * unit goes through the observer installed on the tree; unit to tree goes through a timer that
 * runs pollParameters. The tree must exist before its callbacks can be installed, and the
 * observer, the provider and the timer hold the bridge only weakly, so they do not prolong its
 * life.
 */
#include "editor/AUv2ParameterBridge.h"

#include "editor/QuavelleParameterTree.h"

AUv2ParameterBridge::~AUv2ParameterBridge() {
    stopSync();
}

std::shared_ptr<AUv2ParameterBridge> AUv2ParameterBridge::initWithAudioUnit(AudioUnit audioUnit) {
    if (!NSObject::init())
        return nullptr;
    audioUnit_ = audioUnit;
    createParameterTree();
    return self<AUv2ParameterBridge>();
}

void AUv2ParameterBridge::createParameterTree() {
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
        if (!bridge || bridge->audioUnit() == nullptr)
            return parameter->value();
        AudioUnitParameterValue value = 0;
        AudioUnitGetParameter(bridge->audioUnit(),
                              static_cast<AudioUnitParameterID>(parameter->address()),
                              kAudioUnitScope_Global, 0, &value);
        return value;
    });
}

void AUv2ParameterBridge::startSync() {
    // An earlier timer would otherwise keep polling, unreachable, for the bridge's lifetime.
    stopSync();
    // A strong capture would make a cycle of bridge, timer and callback, and the destructor that
    // stops the timer would never run.
    const std::weak_ptr<AUv2ParameterBridge> weakBridge = weakSelf<AUv2ParameterBridge>();
    setSyncTimer(NSTimer::scheduledTimerWithTimeInterval(
        kSyncInterval, true, [weakBridge](const std::shared_ptr<NSTimer>& timer) {
            const auto bridge = weakBridge.lock();
            if (!bridge || bridge->audioUnit() == nullptr || !bridge->pollParameters())
                timer->invalidate();
        }));
}

void AUv2ParameterBridge::stopSync() {
    if (syncTimer_)
        syncTimer_->invalidate();
    setSyncTimer(nullptr);
}

bool AUv2ParameterBridge::pollParameters() {
    // Having no tree yet is not a failure: returning true keeps the timer running until there is
    // one.
    if (!parameterTree_)
        return true;
    for (const auto& parameter : parameterTree_->allParameters()) {
        AudioUnitParameterValue value = 0;
        const OSStatus status = AudioUnitGetParameter(
            audioUnit_, static_cast<AudioUnitParameterID>(parameter->address()),
            kAudioUnitScope_Global, 0, &value);
        if (status == badComponentInstance)
            return false;
        // Any other error concerns this parameter alone, so the rest are still read and the next
        // poll tries it again.
        if (status != noErr)
            continue;
        // Writing only on a difference spares the tree's observers a notification 20 times a
        // second for a parameter that has not moved.
        if (parameter->value() != value)
            parameter->setValue(value, nullptr);
    }
    return true;
}
