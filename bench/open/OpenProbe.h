#pragma once

#include <functional>
#include <string>

namespace Quavelle::Bench {

// The child side of open_bench: a fresh process that opens one plug-in binary and reports how
// long that took. Its arguments are any number of `--preload LIBRARY` (opened first, untimed:
// libraries a host would already have) and then the plug-in's own, which `open` receives; the
// steady clock runs from just before `open` to its return. It prints the nanoseconds on the first
// line, then the path of every object the opening brought into the process, one a line.
// `open` returns what went wrong, or an empty string.
class OpenProbe {
public:
    using Open = std::function<std::string(char** arguments)>;

    static int run(int argc, char** argv, int pluginArguments, const char* usage, const Open& open);
};

} // namespace Quavelle::Bench
