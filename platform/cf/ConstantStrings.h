/*
 * Maps a text to one immortal string, so equal texts yield the same pointer; the mutex covers
 * lookup and insertion as one step.
 */
#pragma once

#include "cf/String.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Quavelle::CF {

// The interned immortal strings behind CFSTR, one per distinct text.
class ConstantStrings {
public:
    static ConstantStrings& shared();

    const String* get(std::string_view text);

private:
    ConstantStrings() = default;

    // Transparent, so get() can look up a string_view without building a std::string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::mutex mutex_;
    std::unordered_map<std::string, const String*, TextHash, std::equal_to<>> strings_;
};

} // namespace Quavelle::CF
