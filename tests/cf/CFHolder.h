#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <utility>

// Owns one reference to a CF object (tests release everything they create, so that the
// sanitizer build's leak check sees the Create/Copy rule kept).
template <class Ref> class CFHolder {
public:
    CFHolder() = default;
    explicit CFHolder(Ref ref) : ref_(ref) {}
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    CFHolder(CFHolder&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    CFHolder& operator=(CFHolder&& other) noexcept {
        std::swap(ref_, other.ref_);
        return *this;
    }
    ~CFHolder() {
        if (ref_ != nullptr) {
            CFRelease(ref_);
        }
    }

    Ref get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    Ref ref_ = nullptr;
};

template <class Ref> CFHolder<Ref> hold(Ref ref) {
    return CFHolder<Ref>(ref);
}

inline CFHolder<CFStringRef> makeString(const char* text) {
    return hold(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}

inline CFHolder<CFNumberRef> makeNumber(SInt64 value) {
    return hold(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
}
