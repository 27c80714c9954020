#pragma once

#include "vst3/interfaces/Base.h"

#include <atomic>
#include <cstdint>

namespace Quavelle::Test {

// An object of the host's that the test owns and lends the plug-in (a stream, a handler, a
// frame): it answers for its Interfaces and counts references, so a test can see that the
// plug-in let go of what it took, but nothing ever deletes it.
template <class First, class... Rest> class HostObject : public First, public Rest... {
public:
    VST3::tresult queryInterface(const VST3::TUID iid, void** object) noexcept override {
        if (object == nullptr)
            return VST3::kInvalidArgument;
        *object = nullptr;
        if (VST3::FUnknown::kIID.matches(iid))
            *object = static_cast<VST3::FUnknown*>(static_cast<First*>(this));
        else if (!offer<First>(iid, object) && !(offer<Rest>(iid, object) || ...))
            return VST3::kNoInterface;
        addRef();
        return VST3::kResultOk;
    }
    std::uint32_t addRef() noexcept override { return ++references_; }
    std::uint32_t release() noexcept override { return --references_; }

    // 1 when nobody but the test holds it.
    std::uint32_t references() const { return references_; }

protected:
    HostObject() = default;
    ~HostObject() = default;

private:
    template <class I> bool offer(const char* iid, void** object) {
        if (!I::kIID.matches(iid))
            return false;
        *object = static_cast<I*>(this);
        return true;
    }

    std::atomic<std::uint32_t> references_{1};
};

} // namespace Quavelle::Test
