#include "cf/ConstantStrings.h"

namespace Quavelle::CF {

ConstantStrings& ConstantStrings::shared() {
    // Never destroyed, so the strings stay reachable (and valid) until the process ends.
    static auto* table = new ConstantStrings;
    return *table;
}

const String* ConstantStrings::get(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (auto found = strings_.find(text); found != strings_.end()) {
        return found->second;
    }
    const String* string = String::createImmortal(text);
    strings_.emplace(std::string(text), string);
    return string;
}

} // namespace Quavelle::CF
