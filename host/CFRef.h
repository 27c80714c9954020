#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <utility>

namespace Quavelle::Host {

// Owns one Core Foundation reference, obtained under the Create/Copy rule, and releases it.
template <typename Ref> class CFRef {
public:
    CFRef() = default;
    explicit CFRef(Ref owned) : ref(owned) {}
    ~CFRef() { reset(); }
    CFRef(CFRef&& other) noexcept : ref(std::exchange(other.ref, nullptr)) {}
    CFRef& operator=(CFRef&& other) noexcept {
        if (this != &other) {
            reset();
            ref = std::exchange(other.ref, nullptr);
        }
        return *this;
    }
    CFRef(const CFRef&) = delete;
    CFRef& operator=(const CFRef&) = delete;

    Ref get() const { return ref; }
    explicit operator bool() const { return ref != nullptr; }

    // For out-parameters through which a call hands back an owned reference.
    Ref* receive() {
        reset();
        return &ref;
    }

    void reset() {
        if (ref)
            CFRelease(ref);
        ref = nullptr;
    }

private:
    Ref ref = nullptr;
};

} // namespace Quavelle::Host
