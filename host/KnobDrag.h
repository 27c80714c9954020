#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quavelle::Host {

// One `--drag KNOB:DY` gesture: drag the named knob of the editor DY points upwards (negative:
// downwards). 200 points sweep a knob's whole range.
struct KnobDrag {
    std::string knob;
    double dy = 0;

    // HostError naming what is wrong: no colon, an unknown knob, a DY that is not a finite
    // number.
    static KnobDrag parse(std::string_view text);

    // The editor's knobs in the order the editor creates them, which is the order of its knob
    // subviews: the three large knobs of basic mode ("large-" and the parameter's identifier),
    // then the six small ones of advanced mode (the identifier).
    static const std::vector<std::string>& knobNames();
    // The large knobs, shown in basic mode; the others show in advanced mode only.
    static bool inBasicMode(std::string_view knob);
};

} // namespace Quavelle::Host
