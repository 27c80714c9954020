#pragma once

#include <string_view>

namespace Quavelle::CF::Plist {

// Whether `text` is a well-formed XML property list in the strict form this runtime reads:
// an optional declaration and DOCTYPE, comments between elements, one <plist> holding one
// value, containers nested at most kMaxDepth deep, every dictionary key followed by a value,
// and integer, real, date and base64 contents in their documented forms. Every '<' then
// starts a tag that any XML reader sees the same way, so the nesting checked here is the
// nesting libplist will build.
bool isWellFormedXml(std::string_view text);

} // namespace Quavelle::CF::Plist
