#pragma once

#include <CoreFoundation/CFPropertyList.h>

#include <plist/plist.h>

namespace Quavelle::CF::Plist {

// A libplist tree (the caller frees it) for a property list that isValidPropertyList accepted.
// Dictionary keys are added in sorted order, so the output does not depend on insertion order.
plist_t toLibplist(CFPropertyListRef value);

} // namespace Quavelle::CF::Plist
