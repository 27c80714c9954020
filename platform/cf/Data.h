/*
 * Owns a byte vector together with a flag for mutability; storage() returns the vector whatever
 * the flag says, so testing isMutable() is up to the caller.
 */
#pragma once

#include "cf/Object.h"

#include <CoreFoundation/CFData.h>

#include <string_view>
#include <vector>

// A byte buffer, mutable or not.
struct __CFData final : Quavelle::CF::Object {
    static constexpr CFTypeID kTypeID = Quavelle::CF::kDataTypeID;

    // +1 data holding a copy of `bytes`.
    static __CFData* create(std::string_view bytes, bool isMutable);

    bool isMutable() const noexcept { return mutable_; }
    std::string_view bytes() const noexcept;
    std::vector<UInt8>& storage() noexcept { return bytes_; }

    bool equals(const Object& other) const noexcept override;
    CFHashCode hash() const noexcept override;

private:
    __CFData(std::string_view bytes, bool isMutable);
    // Private, so an object ends through release() and cannot live on the stack.
    ~__CFData() override = default;

    std::vector<UInt8> bytes_;
    bool mutable_ = false;
};

namespace Quavelle::CF {
using Data = ::__CFData;
} // namespace Quavelle::CF
