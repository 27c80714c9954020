#pragma once

#include <CoreFoundation/CFBase.h>

#include <atomic>

namespace Quavelle::CF {

// Type identifiers returned by the ...GetTypeID functions.
enum : CFTypeID {
    kStringTypeID = 7,
    kURLTypeID,
    kNumberTypeID,
    kBooleanTypeID,
    kDataTypeID,
    kArrayTypeID,
    kDictionaryTypeID,
    kErrorTypeID,
    kDateTypeID,
    kBundleTypeID,
};

template <class T> union Immortal;

// Base of every CF object: a type identifier and an atomic reference count. Every CF
// reference handed across the C API points at an Object (single inheritance, so the address
// of the Object is the address of the whole object).
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    CFTypeID typeID() const noexcept { return typeID_; }

    void retain() const noexcept;
    // Deletes the object when the last reference goes.
    void release() const noexcept;
    // Retains unless the object is already being destroyed (count at zero); lets a registry that
    // holds objects without owning them hand them out safely.
    bool tryRetain() const noexcept;
    CFIndex retainCount() const noexcept;

    // Only called with an object of the same type.
    virtual bool equals(const Object& other) const noexcept;
    virtual CFHashCode hash() const noexcept;

protected:
    explicit Object(CFTypeID typeID) noexcept : typeID_(typeID), refs_(1) {}
    struct ImmortalTag {};
    // For objects that live as long as the process: retain and release do nothing.
    constexpr Object(CFTypeID typeID, ImmortalTag) noexcept : typeID_(typeID), refs_(kImmortal) {}
    virtual ~Object() = default;

    // Runs when the count has reached zero, just before deletion.
    virtual void willDeallocate() const noexcept {}

private:
    static constexpr CFIndex kImmortal = -1;

    CFTypeID typeID_;
    mutable std::atomic<CFIndex> refs_;
};

inline const Object* toObject(CFTypeRef ref) noexcept {
    return static_cast<const Object*>(ref);
}

// The object behind `ref` if it is a T, else nullptr.
template <class T> const T* cast(CFTypeRef ref) noexcept {
    const Object* object = toObject(ref);
    return object != nullptr && object->typeID() == T::kTypeID ? static_cast<const T*>(object)
                                                               : nullptr;
}

template <class T> T* castMutable(CFTypeRef ref) noexcept {
    return const_cast<T*>(cast<T>(ref));
}

// A copy of `ref` under the Create rule, for a T whose `shareable` instances may stand for
// their own copies (the immutable ones): such an object comes back retained, any other as
// `copy` makes it. Null when `ref` is not a T.
template <class T, class Ref, class Shareable, class Copy>
Ref copyOrShare(Ref ref, Shareable shareable, Copy copy) {
    const T* object = cast<T>(ref);
    if (object == nullptr)
        return nullptr;
    if (shareable(*object)) {
        object->retain();
        return ref;
    }
    return copy(*object);
}

template <class T, class Ref, class Copy> Ref copyImmutable(Ref ref, Copy copy) {
    return copyOrShare<T>(
        ref, [](const T& object) { return !object.isMutable(); }, copy);
}

} // namespace Quavelle::CF
