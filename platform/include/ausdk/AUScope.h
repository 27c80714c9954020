#pragma once

#include <ausdk/AUElement.h>
#include <ausdk/AUIOElement.h>

#include <memory>
#include <vector>

namespace ausdk {

// The elements of one scope (global, input, output, group or part), numbered from 0.
class AUScope {
public:
    AUScope() = default;

    void Initialize(AudioUnitScope scope) noexcept { scope_ = scope; }
    AudioUnitScope GetScope() const noexcept { return scope_; }

    void AddElement(std::unique_ptr<AUElement> element);
    UInt32 GetNumberOfElements() const noexcept { return static_cast<UInt32>(elements_.size()); }
    // Null when there is no such element.
    AUElement* GetElement(UInt32 index) const noexcept {
        return index < elements_.size() ? elements_[index].get() : nullptr;
    }
    // Throws AUException(kAudioUnitErr_InvalidElement) when there is no such input or output
    // element.
    AUIOElement& GetIOElement(UInt32 index) const;
    bool HasElementWithName() const noexcept;

private:
    AudioUnitScope scope_ = kAudioUnitScope_Global;
    std::vector<std::unique_ptr<AUElement>> elements_;
};

} // namespace ausdk
