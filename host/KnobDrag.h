#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quavelle::Host {

// One `--drag KNOB:DY` gesture: drag the named knob of the editor DY points upwards (negative:
// downwards). 200 points sweep a knob's whole range.
struct KnobDrag {
    // More than any screen is tall, even several stacked: the pointer stops at their edges.
    static constexpr double kLongestDrag = 10000;

    std::string knob;
    double dy = 0;

    // HostError naming what is wrong: no colon, an unknown knob, a DY that is not a finite
    // number, or one longer than kLongestDrag.
    static KnobDrag parse(std::string_view text);

    // The parameter the knob turns.
    std::uint32_t parameter() const;

    // The editor's knobs in the order the editor creates them, which is the order of its knob
    // subviews: the three large knobs of basic mode ("large-" and the parameter's identifier),
    // then the six small ones of advanced mode (the identifier).
    static const std::vector<std::string>& knobNames();
    // The large knobs, shown in basic mode; the others show in advanced mode only.
    static bool inBasicMode(std::string_view knob);
};

} // namespace Quavelle::Host
