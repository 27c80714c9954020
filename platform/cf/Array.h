#pragma once

#include "cf/Object.h"

#include <CoreFoundation/CFArray.h>

#include <vector>

// An ordered list of values, owned according to its callbacks.
struct __CFArray final : Quavelle::CF::Object {
    static constexpr CFTypeID kTypeID = Quavelle::CF::kArrayTypeID;

    // +1 empty array; NULL callbacks mean no ownership and pointer identity.
    static __CFArray* create(const CFArrayCallBacks* callBacks, bool isMutable);

    bool isMutable() const noexcept { return mutable_; }
    const CFArrayCallBacks& callBacks() const noexcept { return callBacks_; }
    const std::vector<const void*>& values() const noexcept { return values_; }
    CFIndex count() const noexcept { return static_cast<CFIndex>(values_.size()); }
    bool valuesEqual(const void* a, const void* b) const noexcept;

    // These take ownership through the retain callback and give it up through release.
    void insert(CFIndex index, const void* value);
    void replace(CFIndex index, const void* value);
    void remove(CFIndex index);
    void removeAll();

    bool equals(const Object& other) const noexcept override;
    CFHashCode hash() const noexcept override;

private:
    __CFArray(const CFArrayCallBacks* callBacks, bool isMutable);
    ~__CFArray() override;

    const void* retained(const void* value) const;
    void release(const void* value) const;

    CFArrayCallBacks callBacks_{};
    std::vector<const void*> values_;
    bool mutable_ = false;
};

namespace Quavelle::CF {
using Array = ::__CFArray;
} // namespace Quavelle::CF
