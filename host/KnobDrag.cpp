/*
 * Turns the text of a drag option into a checked KnobDrag and maps knob names to parameters. The
 * names are built from kPanelKnobs in table order, so a name's position in knobNames() is also its
 * index in that table; inBasicMode() and parameter() both rely on this.
 */
#include "host/KnobDrag.h"

#include "host/HostError.h"
#include "host/NumberText.h"
#include "params/PanelKnob.h"
#include "params/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Quavelle::Host {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

const std::vector<std::string>& KnobDrag::knobNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Skipping or sorting entries here would make the lookups below pick the wrong knob.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const PanelKnob& knob : kPanelKnobs)
            list.push_back(std::string(knob.large ? "large-" : "") +
                           kParamInfos[knob.param].identifier);
        return list;
    }();
    return names;
}

bool KnobDrag::inBasicMode(std::string_view knob) {
    const auto& names = knobNames();
    const auto found = std::find(names.begin(), names.end(), knob);
    // An unknown name gives false rather than an error, so callers have to check the name first,
    // as parse() does.
    return found != names.end() && kPanelKnobs[found - names.begin()].large;
}

std::uint32_t KnobDrag::parameter() const {
    const auto& names = knobNames();
    const auto found = std::find(names.begin(), names.end(), knob);
    // Possible only for a KnobDrag filled in by hand, since parse() lets no unknown name through.
    if (found == names.end())
        throw HostError("unknown knob '" + knob + "'");
    return kPanelKnobs[found - names.begin()].param;
}

KnobDrag KnobDrag::parse(std::string_view text) {
    // Splits at the last colon: "a:b:5" means knob "a:b" and distance "5". With nothing after the
    // colon the number is empty, which finiteNumber() refuses.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        throw HostError("--drag '" + std::string(text) + "': expected KNOB:DY");
    const std::string knob(text.substr(0, colon));
    const auto& names = knobNames();
    if (std::find(names.begin(), names.end(), knob) == names.end())
        throw HostError("--drag '" + std::string(text) + "': unknown knob '" + knob +
                        "' (knobs: " + joined(names) + ")");

    const std::string_view number = text.substr(colon + 1);
    const std::optional<double> dy = finiteNumber(number);
    if (!dy)
        throw HostError("--drag '" + std::string(text) + "': '" + std::string(number) +
                        "' is not a number of points");
    // The limit holds in both directions and is itself allowed: -10000 passes, -10001 does not.
    // NaN would slip through this comparison, but finiteNumber() has already turned it away.
    if (std::fabs(*dy) > kLongestDrag)
        throw HostError("--drag '" + std::string(text) + "': " + std::string(number) +
                        " points is farther than a mouse drags (at most " +
                        numberText(static_cast<float>(kLongestDrag)) + ")");
    return KnobDrag{knob, *dy};
}

} // namespace Quavelle::Host
