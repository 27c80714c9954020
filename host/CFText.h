#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <string>

namespace Quavelle::Host {

// The UTF-8 text of a CF string; empty for NULL.
std::string textOf(CFStringRef string);

} // namespace Quavelle::Host
