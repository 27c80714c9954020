/*
 * Implements CFArray on a vector of untyped pointers, with ownership and equality decided by
 * callbacks copied into each array. The C functions check type, mutability and range, then call
 * the Array methods, which do no checking of their own. A rejected argument gives null, zero,
 * false or kCFNotFound, or leaves the call without effect. Every value stored goes through the
 * retain callback, and every value dropped goes through release.
 */
#include "cf/Array.h"
#include "cf/TypeCallbacks.h"

using namespace Quavelle::CF;

namespace {

// A range lying within [0, count].
bool validRange(CFRange range, CFIndex count) {
    // Subtracting from count avoids the overflow that location plus length could cause. With 5
    // values, location 3 and length 2 passes (3 <= 3), while length 3 fails (3 <= 2). An empty
    // range at the very end is valid.
    return range.location >= 0 && range.length >= 0 && range.location <= count - range.length;
}

// The array if it may be changed, else nullptr.
Array* mutableArray(CFMutableArrayRef theArray) {
    Array* array = castMutable<Array>(theArray);
    return array != nullptr && array->isMutable() ? array : nullptr;
}

} // namespace

__CFArray::__CFArray(const CFArrayCallBacks* callBacks, bool isMutable)
    : Object(kTypeID), mutable_(isMutable) {
    if (callBacks != nullptr) {
        // Copied, so the caller's struct need not outlive the array. Without one the callbacks
        // stay null, and values are stored as bare pointers.
        callBacks_ = *callBacks;
    }
}

__CFArray::~__CFArray() {
    removeAll();
}

Array* Array::create(const CFArrayCallBacks* callBacks, bool isMutable) {
    return new __CFArray(callBacks, isMutable);
}

const void* Array::retained(const void* value) const {
    // What gets stored is the pointer the callback returns, which may differ from the one passed
    // in.
    return callBacks_.retain != nullptr ? callBacks_.retain(nullptr, value) : value;
}

void Array::release(const void* value) const {
    if (callBacks_.release != nullptr) {
        callBacks_.release(nullptr, value);
    }
}

bool Array::valuesEqual(const void* a, const void* b) const noexcept {
    // Identical pointers count as equal without asking the callback.
    return a == b || (callBacks_.equal != nullptr && callBacks_.equal(a, b));
}

void Array::insert(CFIndex index, const void* value) {
    // The index must lie in 0 to count; count itself appends.
    values_.insert(values_.begin() + index, retained(value));
}

void Array::replace(CFIndex index, const void* value) {
    const void* old = values_[static_cast<std::size_t>(index)];
    // The new value is retained before the old one is released. Otherwise, replacing a value by
    // itself could free it when the array holds the last reference.
    values_[static_cast<std::size_t>(index)] = retained(value);
    release(old);
}

void Array::remove(CFIndex index) {
    const void* old = values_[static_cast<std::size_t>(index)];
    // The slot goes before the release, so a callback that looks at the array no longer finds the
    // value there.
    values_.erase(values_.begin() + index);
    release(old);
}

void Array::removeAll() {
    // Released after the array is emptied, so a release that reaches back here sees it empty.
    std::vector<const void*> old;
    old.swap(values_);
    for (const void* value : old) {
        release(value);
    }
}

bool Array::equals(const Object& other) const noexcept {
    // The cast is unchecked, so the caller must already know that other is an array.
    const auto& array = static_cast<const Array&>(other);
    if (values_.size() != array.values_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < values_.size(); ++i) {
        // Order matters, and this array's equal callback decides, not the other's.
        if (!valuesEqual(values_[i], array.values_[i])) {
            return false;
        }
    }
    return true;
}

CFHashCode Array::hash() const noexcept {
    // Equal arrays have equal lengths, so this keeps the rule that equal objects share a hash. The
    // callbacks offer no way to hash a value, so the contents can't take part.
    return values_.size();
}

extern "C" {

// The null entry is the description callback.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, TypeCallbacks::retain, TypeCallbacks::release,
                                                nullptr, TypeCallbacks::equal};

CFTypeID CFArrayGetTypeID(void) {
    return Array::kTypeID;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
    // A null values pointer is fine as long as the count is zero.
    if (numValues < 0 || (values == nullptr && numValues > 0)) {
        return nullptr;
    }
    Array* array = Array::create(callBacks, false);
    for (CFIndex i = 0; i < numValues; ++i) {
        // insert doesn't look at the mutable flag, which is how an immutable array gets filled.
        array->insert(i, values[i]);
    }
    return array;
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray) {
    return copyImmutable<Array>(theArray, [](const Array& source) -> CFArrayRef {
        // The copy takes over the source's callbacks, so it retains and later releases values by
        // the same rules.
        Array* array = Array::create(&source.callBacks(), false);
        for (const void* value : source.values()) {
            array->insert(array->count(), value);
        }
        return array;
    });
}

// The capacity is ignored, so it sets no limit on growth.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks) {
    return Array::create(callBacks, true);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef theArray) {
    const Array* source = cast<Array>(theArray);
    if (source == nullptr) {
        return nullptr;
    }
    Array* array = Array::create(&source->callBacks(), true);
    for (const void* value : source->values()) {
        array->insert(array->count(), value);
    }
    return array;
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
    const Array* array = cast<Array>(theArray);
    return array != nullptr ? array->count() : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
    const Array* array = cast<Array>(theArray);
    if (array == nullptr || idx < 0 || idx >= array->count()) {
        return nullptr;
    }
    return array->values()[static_cast<std::size_t>(idx)];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values) {
    const Array* array = cast<Array>(theArray);
    // On a bad range the caller's buffer is left untouched.
    if (array == nullptr || values == nullptr || !validRange(range, array->count())) {
        return;
    }
    for (CFIndex i = 0; i < range.length; ++i) {
        values[i] = array->values()[static_cast<std::size_t>(range.location + i)];
    }
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
    const Array* array = cast<Array>(theArray);
    if (array == nullptr || !validRange(range, array->count())) {
        return kCFNotFound;
    }
    for (CFIndex i = range.location; i < range.location + range.length; ++i) {
        if (array->valuesEqual(array->values()[static_cast<std::size_t>(i)], value)) {
            return i;
        }
    }
    return kCFNotFound;
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value) {
    return CFArrayGetFirstIndexOfValue(theArray, range, value) != kCFNotFound;
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier,
                          void* context) {
    const Array* array = cast<Array>(theArray);
    if (array == nullptr || applier == nullptr || !validRange(range, array->count())) {
        return;
    }
    // The range is checked once, before the loop, so the applier must not shorten the array.
    for (CFIndex i = range.location; i < range.location + range.length; ++i) {
        applier(array->values()[static_cast<std::size_t>(i)], context);
    }
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
    if (Array* array = mutableArray(theArray)) {
        array->insert(array->count(), value);
    }
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
    Array* array = mutableArray(theArray);
    // An index equal to the count is allowed and appends.
    if (array != nullptr && idx >= 0 && idx <= array->count()) {
        array->insert(idx, value);
    }
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
    Array* array = mutableArray(theArray);
    if (array == nullptr || idx < 0 || idx > array->count()) {
        return;
    }
    // Setting just past the end appends: with 3 values, index 3 adds a fourth and index 4 is
    // ignored.
    if (idx == array->count()) {
        array->insert(idx, value);
    } else {
        array->replace(idx, value);
    }
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
    Array* array = mutableArray(theArray);
    if (array != nullptr && idx >= 0 && idx < array->count()) {
        array->remove(idx);
    }
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
    if (Array* array = mutableArray(theArray)) {
        array->removeAll();
    }
}

} // extern "C"
