/*
 * Formats with std::to_chars, which ignores the locale and writes no terminator, hence the
 * pointer-bounded copy.
 */
#include "host/NumberText.h"

#include <charconv>

namespace Quavelle::Host {

std::string numberText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace Quavelle::Host
