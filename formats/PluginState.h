#pragma once

#include "formats/CoreValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Quavelle {

// The state every format we own saves: text that names its version on its first line, then one
// line per value, "symbol=value", the table's symbols and "bypass", each value written so
// that it reads back bit for bit:
//
//     Quavelle state 1
//     rate=1
//     depth=0.5
//     ...
//
// A reader takes any version up to its own. A value the bytes leave out keeps its default, so
// a session saved before a parameter existed still opens; a symbol it does not know (a later
// release's parameter) is passed over. Values outside a range are brought into it. Anything
// else (another magic, a later version, a line that is no "symbol=value", a value that is no
// number or not finite, a symbol twice, more than kMaxBytes) refuses the whole state.
class PluginState {
public:
    static constexpr int kVersion = 1;
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    static std::string encode(const CoreValues& values);
    static std::optional<CoreValues> decode(std::string_view bytes);
};

} // namespace Quavelle
