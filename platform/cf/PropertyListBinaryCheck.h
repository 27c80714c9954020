#pragma once

#include <string_view>

namespace Quavelle::CF::Plist {

// Whether `bytes` is a structurally sound "bplist00" property list: the trailer, offset table
// and every object reachable from the top lie inside the data, references form no cycle,
// dictionary keys are strings without NUL characters (libplist asserts otherwise), containers
// nest at most kMaxDepth deep, and expanding shared references (as libplist does) stays
// within maxExpandedObjects and maxExpandedBytes for the file's size. Objects with no CF type
// (null, sets, UIDs, integers beyond 64 bits) and dates beyond libplist's 32-bit seconds are
// refused too.
bool isSoundBinary(std::string_view bytes);

} // namespace Quavelle::CF::Plist
