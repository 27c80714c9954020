#pragma once

#include "vst3/interfaces/Base.h"

#include <atomic>
#include <cstdint>

namespace Quavelle::VST3 {

// The reference count of an object a host holds through its interfaces: it starts at one (the
// maker's), and the object deletes itself when the last reference goes. Any thread.
template <class Self> class RefCounted {
public:
    std::uint32_t retain() noexcept { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t releaseReference() noexcept {
        const std::uint32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete static_cast<Self*>(this);
        return left;
    }

protected:
    RefCounted() = default;
    ~RefCounted() = default;

private:
    std::atomic<std::uint32_t> count_{1};
};

// One step of a queryInterface: when iid names Interface, object (seen as it) goes to *result,
// retained.
template <class Interface, class Object>
bool offerInterface(const char* iid, Object* object, void** result) noexcept {
    if (!Interface::kIID.matches(iid))
        return false;
    *result = static_cast<Interface*>(object);
    object->addRef();
    return true;
}

} // namespace Quavelle::VST3
