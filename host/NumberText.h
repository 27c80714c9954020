#pragma once

#include <string>

namespace Quavelle::Host {

// The shortest text that reads back as the same float: 0.1, 10, 0.5.
std::string numberText(float value);

} // namespace Quavelle::Host
