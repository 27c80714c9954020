#pragma once

#include <string_view>

namespace quavelle::cf::plist {

// Whether `bytes` is a structurally sound "bplist00" property list: the trailer, offset table
// and every object reachable from the top lie inside the data, references form no cycle,
// containers nest at most kMaxDepth deep, and expanding shared references (as libplist does)
// stays within kMaxExpandedObjects and kMaxExpandedBytes. Objects with no CF type (null,
// sets, UIDs, integers beyond 64 bits) are refused as well.
bool isSoundBinary(std::string_view bytes);

}  // namespace quavelle::cf::plist
