/*
 * Turns a property list into a libplist tree, recursing through arrays and dictionaries and making
 * one node for each leaf value. It checks nothing itself: the input must already have passed
 * isValidPropertyList, since the switch treats every type it does not name as a dictionary and the
 * recursion has no depth limit. Each child node is handed over to its parent, so freeing the root
 * frees the whole tree.
 */
#include "cf/PropertyListWriter.h"

#include "cf/Array.h"
#include "cf/Bool.h"
#include "cf/Data.h"
#include "cf/Date.h"
#include "cf/Dictionary.h"
#include "cf/Number.h"
#include "cf/String.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Quavelle::CF::Plist {

plist_t toLibplist(CFPropertyListRef value) {
    const Object* object = toObject(value);
    switch (object->typeID()) {
    case kStringTypeID:
        return plist_new_string(cast<String>(value)->cString());
    case kNumberTypeID: {
        const Number* number = cast<Number>(value);
        return number->isFloat() ? plist_new_real(number->real())
                                 : plist_new_uint(static_cast<std::uint64_t>(number->integer()));
    }
    case kBooleanTypeID:
        return plist_new_bool(cast<Bool>(value)->value() ? 1 : 0);
    case kDataTypeID: {
        const std::string_view bytes = cast<Data>(value)->bytes();
        return plist_new_data(bytes.data(), bytes.size());
    }
    case kDateTypeID: {
        const double time = cast<Date>(value)->time();
        // Rounding down keeps the fraction non-negative for dates before the reference date: -0.25
        // becomes -1 second plus 750000 microseconds.
        double seconds = std::floor(time);
        auto microseconds = static_cast<std::int32_t>(std::lround((time - seconds) * 1e6));
        // Rounding can fill the whole second: 5.9999997 gives 1000000 microseconds, which is
        // carried to become 6 seconds and 0.
        if (microseconds == 1000000) {
            seconds += 1;
            microseconds = 0;
        }
        return plist_new_date(static_cast<std::int32_t>(seconds), microseconds);
    }
    case kArrayTypeID: {
        plist_t array = plist_new_array();
        for (const void* item : cast<Array>(value)->values()) {
            plist_array_append_item(array, toLibplist(item));
        }
        return array;
    }
    default: {
        std::vector<Dictionary::Entry> entries = cast<Dictionary>(value)->entries();
        // Keys compare by their UTF-8 bytes, so "Z" (0x5A) comes before "a" (0x61).
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return cast<String>(a.first)->utf8() < cast<String>(b.first)->utf8();
        });
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, item] : entries) {
            plist_dict_set_item(dictionary, cast<String>(key)->cString(), toLibplist(item));
        }
        return dictionary;
    }
    }
}

} // namespace Quavelle::CF::Plist
