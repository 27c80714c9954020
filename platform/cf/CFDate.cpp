/*
 * Wraps a time in seconds as an immutable date object and reads the current time on the same
 * scale, by subtracting a fixed offset from the system clock's time since 1970.
 */
#include "cf/Date.h"

#include <chrono>

using namespace Quavelle::CF;

const Date* Date::create(CFAbsoluteTime time) {
    return new __CFDate(time);
}

bool Date::equals(const Object& other) const noexcept {
    return time_ == static_cast<const Date&>(other).time_;
}

// Drops the fraction, so equal dates hash alike and close ones may collide: 5.2 and 5.9 both give
// 5.
CFHashCode Date::hash() const noexcept {
    return static_cast<CFHashCode>(static_cast<SInt64>(time_));
}

extern "C" {

const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count() - kCFAbsoluteTimeIntervalSince1970;
}

CFTypeID CFDateGetTypeID(void) {
    return Date::kTypeID;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) {
    return Date::create(at);
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
    const Date* date = cast<Date>(theDate);
    // The fallback 0.0 is also a valid time, so it doesn't prove that the argument was no date.
    return date != nullptr ? date->time() : 0.0;
}

} // extern "C"
