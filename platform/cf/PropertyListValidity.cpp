/*
 * Walks a CF value depth-first to decide whether the given format can hold it, and reports the
 * problem found as text. check() chooses by type identifier, and checkContainer() calls it back
 * for the values inside. path_ lists the containers from the root down to the current one and
 * serves both the cycle test and the depth limit. A failure ends the loops above it, so the first
 * message is the one that stays.
 */
#include "cf/PropertyListValidity.h"

#include "cf/Array.h"
#include "cf/Bool.h"
#include "cf/Data.h"
#include "cf/Date.h"
#include "cf/Dictionary.h"
#include "cf/Number.h"
#include "cf/PropertyListLimits.h"
#include "cf/String.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Quavelle::CF::Plist {
namespace {

class ValidityCheck {
public:
    ValidityCheck(CFPropertyListFormat format, bool forWriting, std::string* problem)
        : openStep_(format == kCFPropertyListOpenStepFormat),
          binary_(format == kCFPropertyListBinaryFormat_v1_0), forWriting_(forWriting),
          problem_(problem) {}

    bool check(CFTypeRef value) {
        if (value == nullptr) {
            return fail("a value is NULL");
        }
        const Object* object = toObject(value);
        switch (object->typeID()) {
        case kStringTypeID:
            // fail() returns false, so the whole expression is false and the message is recorded
            // on the way.
            return isStorable(value) || fail("a string contains a NUL character");
        case kDataTypeID:
            return true;
        case kNumberTypeID:
        case kBooleanTypeID:
            return !openStep_ || fail("numbers and booleans have no OpenStep form");
        case kDateTypeID:
            if (openStep_) {
                return fail("dates have no OpenStep form");
            }
            // The range of a date matters only to the writer; otherwise any date passes.
            return !forWriting_ || checkDate(value);
        case kArrayTypeID:
        case kDictionaryTypeID:
            return checkContainer(object);
        default:
            return fail("a value is not a property list type");
        }
    }

private:
    // The cast result is used without a null test, so callers must already know that this is a
    // string.
    bool isStorable(CFTypeRef string) const {
        return !forWriting_ || cast<String>(string)->utf8().find('\0') == std::string_view::npos;
    }

    bool checkDate(CFTypeRef value) {
        // libplist keeps whole seconds in 32 bits.
        const double time = cast<Date>(value)->time();
        // Written as a negation so that NaN, for which both comparisons are false, is refused.
        if (!(time >= std::numeric_limits<std::int32_t>::min() &&
              time < std::numeric_limits<std::int32_t>::max())) {
            return fail("a date is out of range");
        }
        // libplist reads such a date back with the sign of its fraction lost.
        return !binary_ || time >= 0 || time == std::floor(time) ||
               fail("a date before 2001 with a fraction of a second has no binary form here");
    }

    bool checkContainer(const Object* container) {
        // Looks only at enclosing containers: one array held twice side by side is fine, but not
        // inside itself.
        if (std::find(path_.begin(), path_.end(), container) != path_.end()) {
            return fail("a container contains itself");
        }
        // Also bounds the recursion: 512 nested containers pass and the 513th is refused.
        if (path_.size() == kMaxDepth) {
            return fail("containers are nested too deeply");
        }
        path_.push_back(container);
        bool ok = true;
        if (const Array* array = cast<Array>(container)) {
            for (const void* value : array->values()) {
                if (!(ok = check(value))) {
                    break;
                }
            }
        } else {
            for (const auto& [key, value] : cast<Dictionary>(container)->entries()) {
                // The type is tested before isStorable(), which dereferences the cast.
                if (cast<String>(key) == nullptr) {
                    ok = fail("a dictionary key is not a string");
                } else if (!isStorable(key)) {
                    ok = fail("a dictionary key contains a NUL character");
                } else {
                    ok = check(value);
                }
                if (!ok) {
                    break;
                }
            }
        }
        // Reached on failure as well, so path_ again matches the enclosing container.
        path_.pop_back();
        return ok;
    }

    bool fail(const char* problem) {
        if (problem_ != nullptr) {
            *problem_ = problem;
        }
        return false;
    }

    bool openStep_;
    bool binary_;
    bool forWriting_;
    std::string* problem_;
    std::vector<const Object*> path_;
};

} // namespace

bool isValidPropertyList(CFTypeRef value, CFPropertyListFormat format, bool forWriting,
                         std::string* problem) {
    // Needed up front because ValidityCheck would treat an unknown format by the XML rules.
    if (format != kCFPropertyListOpenStepFormat && format != kCFPropertyListXMLFormat_v1_0 &&
        format != kCFPropertyListBinaryFormat_v1_0) {
        if (problem != nullptr) {
            *problem = "unknown property list format";
        }
        return false;
    }
    return ValidityCheck(format, forWriting, problem).check(value);
}

} // namespace Quavelle::CF::Plist
