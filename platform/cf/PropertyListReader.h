#pragma once

#include <CoreFoundation/CFPropertyList.h>

#include <plist/plist.h>

namespace Quavelle::CF::Plist {

// +1 CF property list for a libplist tree (whose depth the caller has bounded), or nullptr
// when it holds something with no CF form (a UID, invalid UTF-8 text). `mutability` is one
// of the kCFPropertyList... mutability options.
CFPropertyListRef fromLibplist(plist_t node, CFOptionFlags mutability);

} // namespace Quavelle::CF::Plist
