/*
 * Owns a scope's elements in the order they were added and answers lookups on them.
 */
#include <ausdk/AUException.h>
#include <ausdk/AUScope.h>

namespace ausdk {

void AUScope::AddElement(std::unique_ptr<AUElement> element) {
    elements_.push_back(std::move(element));
}

AUIOElement& AUScope::GetIOElement(UInt32 index) const {
    // The cast yields null for a missing element and for one without I/O, so both throw.
    auto* element = dynamic_cast<AUIOElement*>(GetElement(index));
    ThrowQuietIf(element == nullptr, kAudioUnitErr_InvalidElement);
    return *element;
}

bool AUScope::HasElementWithName() const noexcept {
    for (const auto& element : elements_) {
        if (element->HasName()) {
            return true;
        }
    }
    return false;
}

} // namespace ausdk
