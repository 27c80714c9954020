/*
 * Holds a byte buffer in a vector and offers it through C functions as immutable or mutable data.
 * Bytes passed in are copied, and the mutable flag set at creation decides whether the changing
 * functions act or silently return. Pointers handed out lead straight into the vector, so they
 * last only until the data is resized or destroyed.
 */
#include "cf/Data.h"

#include <algorithm>
#include <cstring>

using namespace Quavelle::CF;

__CFData::__CFData(std::string_view bytes, bool isMutable)
    : Object(kTypeID), bytes_(bytes.begin(), bytes.end()), mutable_(isMutable) {}

Data* Data::create(std::string_view bytes, bool isMutable) {
    return new __CFData(bytes, isMutable);
}

std::string_view Data::bytes() const noexcept {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
}

// The cast is unchecked, so callers must have compared type IDs first, as CFEqual does. Mutability
// plays no part: a mutable and an immutable buffer with the same bytes are equal.
bool Data::equals(const Object& other) const noexcept {
    return bytes() == static_cast<const Data&>(other).bytes();
}

CFHashCode Data::hash() const noexcept {
    // Length and the first bytes: cheap for large buffers, and equal data hash alike.
    CFHashCode value = bytes_.size();
    // At most 80 bytes are mixed in. For the bytes 1 and 2 the value starts at 2, becomes 2 * 31 +
    // 1 = 63 and ends as 63 * 31 + 2 = 1955.
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes_.size(), 80); ++i) {
        value = value * 31 + bytes_[i];
    }
    return value;
}

namespace {

// A null pointer is accepted only with length 0, which stands for empty data.
bool validBytes(const UInt8* bytes, CFIndex length) {
    return length >= 0 && (bytes != nullptr || length == 0);
}

std::string_view view(const UInt8* bytes, CFIndex length) {
    return length > 0 ? std::string_view(reinterpret_cast<const char*>(bytes),
                                         static_cast<std::size_t>(length))
                      : std::string_view();
}

} // namespace

extern "C" {

CFTypeID CFDataGetTypeID(void) {
    return Data::kTypeID;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    return validBytes(bytes, length) ? Data::create(view(bytes, length), false) : nullptr;
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData) {
    return copyImmutable<Data>(
        theData, [](const Data& data) -> CFDataRef { return Data::create(data.bytes(), false); });
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
    Data* data = Data::create({}, true);
    // The capacity is only a hint and doesn't limit the length. The reservation is capped at
    // 1048576 bytes (1 << 20), so a huge value can't force a huge allocation up front.
    if (capacity > 0) {
        data->storage().reserve(static_cast<std::size_t>(std::min<CFIndex>(capacity, 1 << 20)));
    }
    return data;
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef theData) {
    const Data* data = cast<Data>(theData);
    return data != nullptr ? Data::create(data->bytes(), true) : nullptr;
}

CFIndex CFDataGetLength(CFDataRef theData) {
    const Data* data = cast<Data>(theData);
    return data != nullptr ? static_cast<CFIndex>(data->bytes().size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
    const Data* data = cast<Data>(theData);
    return data != nullptr ? reinterpret_cast<const UInt8*>(data->bytes().data()) : nullptr;
}

// Null for immutable data, so callers have to check the result before writing.
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
    Data* data = castMutable<Data>(theData);
    return data != nullptr && data->isMutable() ? data->storage().data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
    const Data* data = cast<Data>(theData);
    // Comparing with the length minus range.length avoids the overflow that adding location and
    // length could cause. With 10 bytes, location 8 and length 3, 8 > 7 holds and nothing is
    // copied; length 2 gives 8 > 8, which is false, so the last two bytes are copied.
    if (data == nullptr || buffer == nullptr || range.location < 0 || range.length <= 0 ||
        range.location > CFDataGetLength(theData) - range.length) {
        return;
    }
    std::memcpy(buffer, data->bytes().data() + range.location,
                static_cast<std::size_t>(range.length));
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
    Data* data = castMutable<Data>(theData);
    if (data == nullptr || !data->isMutable() || !validBytes(bytes, length) || length == 0) {
        return;
    }
    // The bytes may lie inside this very buffer, which resizing can move.
    std::vector<UInt8>& storage = data->storage();
    const std::size_t oldSize = storage.size();
    const bool inside =
        !storage.empty() && bytes >= storage.data() && bytes < storage.data() + oldSize;
    // An offset survives a move of the buffer where a pointer would not. Appending 2 bytes from
    // offset 1 of a 4-byte buffer resizes it to 6, then copies from offset 1 to offset 4.
    const std::size_t offset = inside ? static_cast<std::size_t>(bytes - storage.data()) : 0;
    storage.resize(oldSize + static_cast<std::size_t>(length));
    std::memmove(storage.data() + oldSize, inside ? storage.data() + offset : bytes,
                 static_cast<std::size_t>(length));
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
    Data* data = castMutable<Data>(theData);
    if (data == nullptr || !data->isMutable() || length < 0) {
        return;
    }
    // Growing fills the new bytes with zero; shrinking drops bytes from the end.
    data->storage().resize(static_cast<std::size_t>(length), 0);
}

} // extern "C"
