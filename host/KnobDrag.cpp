/*
 * Turns the text of a --drag option into a checked KnobDrag and answers which knobs exist and
 * which mode shows them. The names are built once from kPanelKnobs and kParamInfos, and both
 * parsing and the mode lookup search that list, so a new entry in kPanelKnobs reaches them without
 * a change here.
 */
#include "host/KnobDrag.h"

#include "host/HostError.h"
#include "params/PanelKnob.h"
#include "params/ParamInfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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
    // Entry i of the names comes from entry i of kPanelKnobs, so the position found indexes the
    // table directly. An unknown name gives false.
    return found != names.end() && kPanelKnobs[found - names.begin()].large;
}

KnobDrag KnobDrag::parse(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        throw HostError("--drag '" + std::string(text) + "': expected KNOB:DY");
    const std::string knob(text.substr(0, colon));
    const auto& names = knobNames();
    if (std::find(names.begin(), names.end(), knob) == names.end())
        throw HostError("--drag '" + std::string(text) + "': unknown knob '" + knob +
                        "' (knobs: " + joined(names) + ")");

    const std::string_view number = text.substr(colon + 1);
    double dy = 0;
    // from_chars takes no leading '+', which a user may well type for an upward drag.
    const std::string_view digits = number.starts_with('+') ? number.substr(1) : number;
    // With the plus removed, "+-5" would otherwise parse as -5.
    const bool signedTwice = digits.size() < number.size() && digits.starts_with('-');
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, dy);
    // from_chars accepts "inf" and "nan", hence the finiteness check, and stops early in "12pt",
    // hence the comparison with the end.
    if (digits.empty() || signedTwice || error != std::errc() || stop != end || !std::isfinite(dy))
        throw HostError("--drag '" + std::string(text) + "': '" + std::string(number) +
                        "' is not a number of points");
    return KnobDrag{knob, dy};
}

} // namespace Quavelle::Host
