#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <MacTypes.h>

namespace ausdk {

class AUBase;

// The ClassInfo dictionary of a unit: "version" 0, "type", "subtype" and "manufacturer" as
// numbers, "name" (the current preset's), "data" with the parameter values of the global,
// input and output elements, and "element-name" when elements are named.
//
// "data" holds big-endian 32-bit words: per element with parameters, [scope][element][count]
// and then count pairs of [parameter ID][float bits].
class ClassInfo {
public:
    // +1 for the caller.
    static CFDictionaryRef Save(AUBase& unit);
    // Validates everything first; a malformed or foreign dictionary changes nothing and gives
    // kAudioUnitErr_InvalidPropertyValue. Unknown elements and parameter IDs are skipped.
    static OSStatus Restore(AUBase& unit, CFPropertyListRef state);
};

} // namespace ausdk
