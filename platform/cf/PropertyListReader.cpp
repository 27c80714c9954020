/*
 * Turns a libplist tree into CF objects by recursion. convert() builds the object matching the
 * node type and calls itself for array items and dictionary values. Owned guards hold the
 * container being filled and its current items, so a null from any depth releases what was built
 * so far and makes the whole result null. The libplist nodes are read but not freed here.
 */
#include "cf/PropertyListReader.h"

#include "cf/Array.h"
#include "cf/Bool.h"
#include "cf/Data.h"
#include "cf/Date.h"
#include "cf/Dictionary.h"
#include "cf/Number.h"
#include "cf/String.h"
#include "cf/Utf8.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace Quavelle::CF::Plist {
namespace {

using Iterator = std::unique_ptr<void, decltype(&std::free)>;

// Releases a CF object on scope exit unless handed on.
struct Owned {
    const Object* object = nullptr;
    ~Owned() {
        if (object != nullptr) {
            object->release();
        }
    }
    // Clears the guard, so its destructor leaves the returned reference to the caller.
    const Object* take() { return std::exchange(object, nullptr); }
};

// Text that is not valid UTF-8 gives null, which in turn fails the container holding it.
const String* stringFrom(const char* bytes, std::size_t length) {
    const std::string_view text(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
    return Utf8::isValid(text) ? String::create(text) : nullptr;
}

const Object* convert(plist_t node, CFOptionFlags mutability) {
    // Both mutable options make containers mutable; data is mutable only under
    // kCFPropertyListMutableContainersAndLeaves.
    const bool mutableContainers = mutability != kCFPropertyListImmutable;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return Bool::of(value != 0);
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // libplist keeps signed values in their two's complement bit pattern.
        return Number::createInteger(static_cast<SInt64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return Number::createDouble(value);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_string_ptr(node, &length);
        return stringFrom(bytes, static_cast<std::size_t>(length));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return Data::create(bytes != nullptr ? std::string_view(bytes, length) : std::string_view(),
                            mutability == kCFPropertyListMutableContainersAndLeaves);
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // Dividing by a double keeps the fraction: 5 seconds and 250000 microseconds give 5.25.
        return Date::create(seconds + microseconds / 1e6);
    }
    case PLIST_ARRAY: {
        Array* array = Array::create(&kCFTypeArrayCallBacks, mutableContainers);
        Owned guard{array};
        plist_array_iter raw = nullptr;
        plist_array_new_iter(node, &raw);
        // libplist allocates the iterator and leaves freeing it to the caller; the guard covers
        // the early return too.
        Iterator iterator(raw, &std::free);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, raw, &item);
            if (item == nullptr) {
                break;
            }
            // The array takes its own reference through its callbacks, and this one is dropped at
            // the end of each pass.
            Owned value{convert(item, mutability)};
            if (value.object == nullptr) {
                return nullptr;
            }
            array->insert(array->count(), value.object);
        }
        return guard.take();
    }
    case PLIST_DICT: {
        Dictionary* dictionary = Dictionary::create(
            &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, mutableContainers);
        Owned guard{dictionary};
        plist_dict_iter raw = nullptr;
        plist_dict_new_iter(node, &raw);
        Iterator iterator(raw, &std::free);
        for (;;) {
            char* rawKey = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, raw, &rawKey, &item);
            // The key text is a fresh allocation for each entry, so it is owned before any exit
            // from the loop.
            std::unique_ptr<char, decltype(&std::free)> keyText(rawKey, &std::free);
            if (item == nullptr) {
                break;
            }
            Owned key{rawKey != nullptr ? stringFrom(rawKey, std::strlen(rawKey)) : nullptr};
            Owned value{convert(item, mutability)};
            // Tested once both guards exist, so if one conversion fails the other object is still
            // released.
            if (key.object == nullptr || value.object == nullptr) {
                return nullptr;
            }
            dictionary->store(key.object, value.object, Dictionary::Mode::kSet);
        }
        return guard.take();
    }
    default:
        return nullptr;
    }
}

} // namespace

// A null node and a tree that cannot be converted both give null; the result does not tell them
// apart.
CFPropertyListRef fromLibplist(plist_t node, CFOptionFlags mutability) {
    return node != nullptr ? convert(node, mutability) : nullptr;
}

} // namespace Quavelle::CF::Plist
