/*
 * Holds a parameter's value and passes changes on. Reading falls back to the nearest value
 * provider until a value has been stored; writing stores first and then tells the observers.
 */
#include <AudioToolbox/AUParameters.h>

AUParameterAddress AUParameter::address() const {
    return address_;
}
AUValue AUParameter::minValue() const {
    return minValue_;
}
AUValue AUParameter::maxValue() const {
    return maxValue_;
}
AudioUnitParameterUnit AUParameter::unit() const {
    return unit_;
}
const std::optional<std::string>& AUParameter::unitName() const {
    return unitName_;
}
AudioUnitParameterOptions AUParameter::flags() const {
    return flags_;
}
const std::vector<std::string>& AUParameter::valueStrings() const {
    return valueStrings_;
}
const std::vector<AUParameterAddress>& AUParameter::dependentParameters() const {
    return dependentParameters_;
}

AUValue AUParameter::value() const {
    // setValue() stores value_ before this flag, so with release and acquire ordering a reader
    // that sees the flag also sees a stored value.
    if (hasValue_.load(std::memory_order_acquire))
        return value_.load(std::memory_order_acquire);
    // The provider's answer is not kept; it is asked on each read until a value is set.
    if (auto provider = effectiveValueProvider())
        return provider(const_cast<AUParameter*>(this));
    return value_.load(std::memory_order_acquire);
}

void AUParameter::setValue(AUValue value) {
    value_.store(value, std::memory_order_release);
    hasValue_.store(true, std::memory_order_release);
    if (auto observer = effectiveValueObserver())
        observer(this, value);
    if (auto owner = tree())
        owner->notifyObservers(address_, value, nullptr);
}

void AUParameter::setValue(AUValue value, AUParameterObserverToken originator) {
    value_.store(value, std::memory_order_release);
    hasValue_.store(true, std::memory_order_release);
    if (auto owner = tree())
        owner->notifyObservers(address_, value, originator);
}
