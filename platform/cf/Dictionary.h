#pragma once

#include "cf/Object.h"

#include <CoreFoundation/CFDictionary.h>

#include <unordered_map>
#include <utility>
#include <vector>

// A hashed map that keeps its entries in insertion order, owning keys and values according to
// its callbacks.
struct __CFDictionary final : Quavelle::CF::Object {
    static constexpr CFTypeID kTypeID = Quavelle::CF::kDictionaryTypeID;

    using Entry = std::pair<const void*, const void*>;

    // +1 empty dictionary; NULL callbacks mean no ownership and pointer identity.
    static __CFDictionary* create(const CFDictionaryKeyCallBacks* keyCallBacks,
                                  const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable);
    // +1 dictionary with the same callbacks and entries.
    static __CFDictionary* createCopy(const __CFDictionary& source, bool isMutable);

    bool isMutable() const noexcept { return mutable_; }
    const std::vector<Entry>& entries() const noexcept { return entries_; }
    CFIndex count() const noexcept { return static_cast<CFIndex>(entries_.size()); }
    // The entry for `key`, or nullptr.
    const Entry* find(const void* key) const;
    bool containsValue(const void* value) const;

    enum class Mode { kAdd, kSet, kReplace };
    void store(const void* key, const void* value, Mode mode);
    void remove(const void* key);
    void removeAll();

    bool equals(const Object& other) const noexcept override;
    CFHashCode hash() const noexcept override;

private:
    __CFDictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                   const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable);
    ~__CFDictionary() override;

    struct KeyHash {
        const __CFDictionary* owner;
        std::size_t operator()(const void* key) const;
    };
    struct KeyEqual {
        const __CFDictionary* owner;
        bool operator()(const void* a, const void* b) const;
    };

    bool valuesEqual(const void* a, const void* b) const;
    void releaseEntry(const Entry& entry) const;

    CFDictionaryKeyCallBacks keyCallBacks_{};
    CFDictionaryValueCallBacks valueCallBacks_{};
    std::vector<Entry> entries_;
    // Key → position in entries_.
    std::unordered_map<const void*, std::size_t, KeyHash, KeyEqual> index_;
    bool mutable_ = false;
};

namespace Quavelle::CF {
using Dictionary = ::__CFDictionary;
} // namespace Quavelle::CF
