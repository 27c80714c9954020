/*
 * Keeps key and value pairs in a vector in insertion order, with a hash index from each key to its
 * position. Callers' callbacks decide how keys are hashed and compared and how keys and values are
 * retained and released; without them, pointers are compared and nothing is retained. Additions
 * and changes go through store(), whose mode says what to do when the key is present or missing.
 * The index and the vector must be changed together, since find() uses the stored position
 * unchecked.
 */
#include "cf/Dictionary.h"
#include "cf/TypeCallbacks.h"

using namespace Quavelle::CF;

namespace {

// The dictionary if it may be changed, else nullptr.
Dictionary* mutableDictionary(CFMutableDictionaryRef theDict) {
    // Mutability is enforced here, in front of the C functions that change a dictionary, and not
    // in store() or remove(). A change to an immutable dictionary is silently ignored.
    Dictionary* dictionary = castMutable<Dictionary>(theDict);
    return dictionary != nullptr && dictionary->isMutable() ? dictionary : nullptr;
}

} // namespace

// The index's functors keep a pointer to this object and read its callbacks at each lookup. The
// dictionary must therefore stay at one address, and the callbacks must be in place before the
// first key is stored.
__CFDictionary::__CFDictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                               const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable)
    : Object(kTypeID), index_(0, KeyHash{this}, KeyEqual{this}), mutable_(isMutable) {
    if (keyCallBacks != nullptr) {
        keyCallBacks_ = *keyCallBacks;
    }
    if (valueCallBacks != nullptr) {
        valueCallBacks_ = *valueCallBacks;
    }
}

// The entries are raw pointers, so their references have to be given back explicitly while the
// callbacks still exist.
__CFDictionary::~__CFDictionary() {
    removeAll();
}

Dictionary* Dictionary::create(const CFDictionaryKeyCallBacks* keyCallBacks,
                               const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable) {
    return new __CFDictionary(keyCallBacks, valueCallBacks, isMutable);
}

// Takes over the source's callbacks, so the copy retains each key and value for itself and
// compares keys the same way. The insertion order is kept. The objects themselves are shared, not
// duplicated.
Dictionary* Dictionary::createCopy(const Dictionary& source, bool isMutable) {
    Dictionary* copy = create(&source.keyCallBacks_, &source.valueCallBacks_, isMutable);
    copy->entries_.reserve(source.entries_.size());
    for (const auto& [key, value] : source.entries_) {
        copy->store(key, value, Mode::kAdd);
    }
    return copy;
}

std::size_t Dictionary::KeyHash::operator()(const void* key) const {
    return owner->keyCallBacks_.hash != nullptr ? owner->keyCallBacks_.hash(key)
                                                : std::hash<const void*>{}(key);
}

// Identical pointers match without calling the callback, and with no callback that is the only way
// to match.
bool Dictionary::KeyEqual::operator()(const void* a, const void* b) const {
    return a == b || (owner->keyCallBacks_.equal != nullptr && owner->keyCallBacks_.equal(a, b));
}

bool Dictionary::valuesEqual(const void* a, const void* b) const {
    return a == b || (valueCallBacks_.equal != nullptr && valueCallBacks_.equal(a, b));
}

void Dictionary::releaseEntry(const Entry& entry) const {
    if (keyCallBacks_.release != nullptr) {
        keyCallBacks_.release(nullptr, entry.first);
    }
    if (valueCallBacks_.release != nullptr) {
        valueCallBacks_.release(nullptr, entry.second);
    }
}

// The result points into the vector, so any later addition or removal can invalidate it. Copy what
// you need before changing the dictionary.
const Dictionary::Entry* Dictionary::find(const void* key) const {
    const auto found = index_.find(key);
    return found != index_.end() ? &entries_[found->second] : nullptr;
}

// Values have no index, so this scans the entries one by one.
bool Dictionary::containsValue(const void* value) const {
    for (const auto& entry : entries_) {
        if (valuesEqual(entry.second, value)) {
            return true;
        }
    }
    return false;
}

void Dictionary::store(const void* key, const void* value, Mode mode) {
    const auto found = index_.find(key);
    // A missing key stops kReplace and a present one stops kAdd; kSet always goes on. Returning
    // before the retain calls leaves the reference counts unchanged.
    if (found == index_.end() ? mode == Mode::kReplace : mode == Mode::kAdd) {
        return;
    }
    const void* newValue =
        valueCallBacks_.retain != nullptr ? valueCallBacks_.retain(nullptr, value) : value;
    if (found != index_.end()) {
        Entry& entry = entries_[found->second];
        const void* oldValue = entry.second;
        // The new value is already retained and in place before the old one is released. Setting
        // the same object again therefore can't free it midway, and a release callback that looks
        // back here finds the new value. The key stored first is kept.
        entry.second = newValue;
        if (valueCallBacks_.release != nullptr) {
            valueCallBacks_.release(nullptr, oldValue);
        }
        return;
    }
    // A retain callback may return a different pointer, so both the vector and the index take the
    // returned key rather than the caller's.
    const void* newKey = keyCallBacks_.retain != nullptr ? keyCallBacks_.retain(nullptr, key) : key;
    entries_.emplace_back(newKey, newValue);
    index_.emplace(newKey, entries_.size() - 1);
}

void Dictionary::remove(const void* key) {
    const auto found = index_.find(key);
    if (found == index_.end()) {
        return;
    }
    const std::size_t position = found->second;
    // Copied out because its slot is about to be overwritten, while the references still have to
    // be released at the end.
    const Entry removed = entries_[position];
    index_.erase(found);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Entries behind the gap move down by one, so their positions must be rewritten. Removing B
    // from A, B, C moves C from 2 to 1. This keeps the order but makes removal linear in the
    // number of entries.
    for (std::size_t i = position; i < entries_.size(); ++i) {
        index_[entries_[i].first] = i;
    }
    // Released last, when the index and the vector agree again, since a callback may reach back
    // into this dictionary. It also keeps the key alive if the caller passed the stored pointer
    // itself.
    releaseEntry(removed);
}

void Dictionary::removeAll() {
    // Released after the dictionary is emptied, so a release that reaches back here sees it empty.
    std::vector<Entry> old;
    old.swap(entries_);
    index_.clear();
    for (const auto& entry : old) {
        releaseEntry(entry);
    }
}

// Keys are unique, so with equal counts it is enough to find each of this dictionary's keys in the
// other one. Order doesn't matter. Keys are looked up with the other dictionary's callbacks and
// values compared with this one's.
bool Dictionary::equals(const Object& other) const noexcept {
    const auto& dictionary = static_cast<const Dictionary&>(other);
    if (entries_.size() != dictionary.entries_.size()) {
        return false;
    }
    for (const auto& [key, value] : entries_) {
        const Entry* match = dictionary.find(key);
        if (match == nullptr || !valuesEqual(value, match->second)) {
            return false;
        }
    }
    return true;
}

// The count is the same for equal dictionaries whatever their order. All dictionaries of one size
// collide, so they make slow keys in a large table.
CFHashCode Dictionary::hash() const noexcept {
    return entries_.size();
}

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0,       TypeCallbacks::retain, TypeCallbacks::release,
    nullptr, TypeCallbacks::equal,  TypeCallbacks::hash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0,       TypeCallbacks::retain, TypeCallbacks::release,
    nullptr, TypeCallbacks::equal,  TypeCallbacks::hash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, TypeCallbacks::retain, TypeCallbacks::release, nullptr, TypeCallbacks::equal};

CFTypeID CFDictionaryGetTypeID(void) {
    return Dictionary::kTypeID;
}

// Fills the dictionary through store(), which doesn't look at the mutable flag, so an immutable
// one can be built here before it is handed out.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr))) {
        return nullptr;
    }
    Dictionary* dictionary = Dictionary::create(keyCallBacks, valueCallBacks, false);
    for (CFIndex i = 0; i < numValues; ++i) {
        // With kSet a repeated key keeps its first key pointer and takes the last value: keys a, a
        // with values 1, 2 give the single entry a = 2.
        dictionary->store(keys[i], values[i], Dictionary::Mode::kSet);
    }
    return dictionary;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) {
    return copyImmutable<Dictionary>(theDict, [](const Dictionary& source) -> CFDictionaryRef {
        return Dictionary::createCopy(source, false);
    });
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    return Dictionary::create(keyCallBacks, valueCallBacks, true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex,
                                                     CFDictionaryRef theDict) {
    const Dictionary* source = cast<Dictionary>(theDict);
    return source != nullptr ? Dictionary::createCopy(*source, true) : nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
    const Dictionary* dictionary = cast<Dictionary>(theDict);
    return dictionary != nullptr ? dictionary->count() : 0;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) {
    const Dictionary* dictionary = cast<Dictionary>(theDict);
    const Dictionary::Entry* entry = dictionary != nullptr ? dictionary->find(key) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    if (value != nullptr) {
        *value = entry->second;
    }
    return true;
}

// Null can mean a missing key or a stored null. CFDictionaryGetValueIfPresent tells the two apart.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
    const void* value = nullptr;
    CFDictionaryGetValueIfPresent(theDict, key, &value);
    return value;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
    return CFDictionaryGetValueIfPresent(theDict, key, nullptr);
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value) {
    const Dictionary* dictionary = cast<Dictionary>(theDict);
    return dictionary != nullptr && dictionary->containsValue(value);
}

// Each array that isn't null must have room for CFDictionaryGetCount() pointers. The same index in
// both belongs to one entry, and the pointers are borrowed.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
    const Dictionary* dictionary = cast<Dictionary>(theDict);
    if (dictionary == nullptr) {
        return;
    }
    std::size_t i = 0;
    for (const auto& [key, value] : dictionary->entries()) {
        if (keys != nullptr) {
            keys[i] = key;
        }
        if (values != nullptr) {
            values[i] = value;
        }
        ++i;
    }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier,
                               void* context) {
    const Dictionary* dictionary = cast<Dictionary>(theDict);
    if (dictionary == nullptr || applier == nullptr) {
        return;
    }
    // This walks the live vector, so the applier must not add or remove entries in this
    // dictionary.
    for (const auto& [key, value] : dictionary->entries()) {
        applier(key, value, context);
    }
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    if (Dictionary* dictionary = mutableDictionary(theDict)) {
        dictionary->store(key, value, Dictionary::Mode::kAdd);
    }
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    if (Dictionary* dictionary = mutableDictionary(theDict)) {
        dictionary->store(key, value, Dictionary::Mode::kSet);
    }
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    if (Dictionary* dictionary = mutableDictionary(theDict)) {
        dictionary->store(key, value, Dictionary::Mode::kReplace);
    }
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
    if (Dictionary* dictionary = mutableDictionary(theDict)) {
        dictionary->remove(key);
    }
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
    if (Dictionary* dictionary = mutableDictionary(theDict)) {
        dictionary->removeAll();
    }
}

} // extern "C"
