#pragma once

// Owns one reference to a Core Foundation object and releases it when it goes. The constructor
// says where the reference comes from: kCFAdopt takes over one the caller owns under the
// Create/Copy rule, kCFRetain retains one that was only borrowed under the Get rule. Copies
// retain, moves hand the reference on. C++ only.

#include <CoreFoundation/CFBase.h>

#include <utility>

struct CFAdoptTag {};
struct CFRetainTag {};
inline constexpr CFAdoptTag kCFAdopt{};
inline constexpr CFRetainTag kCFRetain{};

template <class T> class CFRef {
public:
    CFRef() noexcept = default;
    CFRef(T owned, CFAdoptTag) noexcept : ref_(owned) {}
    CFRef(T borrowed, CFRetainTag) noexcept : ref_(borrowed) {
        if (ref_ != nullptr)
            CFRetain(ref_);
    }
    CFRef(const CFRef& other) noexcept : CFRef(other.ref_, kCFRetain) {}
    CFRef(CFRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    CFRef& operator=(CFRef other) noexcept {
        std::swap(ref_, other.ref_);
        return *this;
    }
    ~CFRef() { reset(); }

    T get() const noexcept { return ref_; }
    explicit operator bool() const noexcept { return ref_ != nullptr; }

    // Releases the reference held, if any.
    void reset() noexcept {
        if (ref_ != nullptr)
            CFRelease(ref_);
        ref_ = nullptr;
    }
    // Hands the reference to a caller who takes it over (a host that releases what it is given).
    [[nodiscard]] T release() noexcept { return std::exchange(ref_, nullptr); }
    // For an out-parameter through which a call hands back a reference the caller owns.
    T* receive() noexcept {
        reset();
        return &ref_;
    }

private:
    T ref_ = nullptr;
};
