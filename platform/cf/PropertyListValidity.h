#pragma once

#include <CoreFoundation/CFPropertyList.h>

#include <string>

namespace Quavelle::CF::Plist {

// Whether `value` is a property list for `format`: only property list types (for the OpenStep
// format only strings, data, arrays and dictionaries), string keys, no container holding
// itself, and at most kMaxDepth nested containers. `forWriting` adds what libplist can store:
// no string holding a NUL character (it keeps C strings), dates within its 32-bit seconds and,
// in binary form, no date before 2001 with a fraction of a second (it reads those back wrong).
// When not, `problem` (if not null) says why.
bool isValidPropertyList(CFTypeRef value, CFPropertyListFormat format, bool forWriting,
                         std::string* problem);

} // namespace Quavelle::CF::Plist
