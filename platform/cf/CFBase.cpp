/*
 * Counts references in one atomic counter per object and wraps the count, type, equality and hash
 * in C functions that accept null. The release that takes the count from 1 to 0 runs
 * willDeallocate() and then deletes the object. A count of kImmortal is left untouched by both
 * retain() and release(), so such an object is not deleted here. The equals() and hash() given
 * here go by address; a type that compares by content has to override both together.
 */
#include "cf/Object.h"

#include <limits>

namespace Quavelle::CF {

void Object::retain() const noexcept {
    if (refs_.load(std::memory_order_relaxed) == kImmortal) {
        return;
    }
    refs_.fetch_add(1, std::memory_order_relaxed);
}

void Object::release() const noexcept {
    if (refs_.load(std::memory_order_relaxed) == kImmortal) {
        return;
    }
    // Acquire-release order lets the deleting thread see the writes other threads made before
    // their own release.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        willDeallocate();
        delete this;
    }
}

// Takes a reference only while the object is still alive. A count of 0 means deletion has begun
// and can't be undone. A failed exchange reloads count, so both checks run again before the next
// attempt.
bool Object::tryRetain() const noexcept {
    CFIndex count = refs_.load(std::memory_order_relaxed);
    while (count != kImmortal) {
        if (count == 0) {
            return false;
        }
        if (refs_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) {
            return true;
        }
    }
    return true;
}

CFIndex Object::retainCount() const noexcept {
    const CFIndex count = refs_.load(std::memory_order_relaxed);
    return count == kImmortal ? std::numeric_limits<CFIndex>::max() : count;
}

bool Object::equals(const Object& other) const noexcept {
    return this == &other;
}

CFHashCode Object::hash() const noexcept {
    return reinterpret_cast<CFHashCode>(this);
}

} // namespace Quavelle::CF

using Quavelle::CF::toObject;

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
    if (cf != nullptr) {
        toObject(cf)->retain();
    }
    return cf;
}

void CFRelease(CFTypeRef cf) {
    if (cf != nullptr) {
        toObject(cf)->release();
    }
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
    return cf != nullptr ? toObject(cf)->retainCount() : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    return cf != nullptr ? toObject(cf)->typeID() : 0;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
    if (cf1 == cf2) {
        return true;
    }
    if (cf1 == nullptr || cf2 == nullptr) {
        return false;
    }
    const auto* a = toObject(cf1);
    const auto* b = toObject(cf2);
    // The type check must come first: equals() overrides cast the other object to their own type
    // without checking it.
    return a->typeID() == b->typeID() && a->equals(*b);
}

CFHashCode CFHash(CFTypeRef cf) {
    return cf != nullptr ? toObject(cf)->hash() : 0;
}

} // extern "C"
