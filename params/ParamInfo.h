#pragma once

#include <cstdint>
#include <iterator>

namespace Quavelle {

// The effect's parameters, in one table that every face of the effect reads: the Audio Unit's
// parameter information, the editor's parameter tree and knobs, the host tool, the LV2 ports.
// CONTRIBUTING.md ("Adding a parameter") lists what else a new one takes.

// Parameter-unit codes of the Audio Unit API, which the LV2 description maps to its own units.
namespace ParamUnit {
constexpr std::uint32_t kGeneric = 0;
constexpr std::uint32_t kBoolean = 2;
constexpr std::uint32_t kHertz = 8;
} // namespace ParamUnit

// The editor's tree groups the parameters in two; kParamGroups describes them, in this order.
enum class ParamGroup { kMain, kAdvanced };

struct ParamGroupInfo {
    const char* identifier = "";
    const char* name = "";
};

// One row: what a host shows for a parameter and the range the editor's controls keep to.
struct ParamInfo {
    const char* name = "";
    std::uint32_t unit = ParamUnit::kGeneric;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    // The editor tree's identifier, which is also the LV2 port symbol.
    const char* identifier = "";
    ParamGroup group = ParamGroup::kMain;
    // The editor's tree gives Rate, Depth, Random and Advanced the high-resolution flag, though
    // the unit's own parameter information gives it to all seven.
    bool treeHighResolution = true;
    // LV2 port properties: an on/off switch, and a range best shown on a logarithmic scale.
    bool toggled = false;
    bool logarithmic = false;
    // The unit of the number itself, as the LV2 units vocabulary names it (units:hz), or none.
    // Independent of the Audio Unit's code, which gives Hertz and Boolean only.
    const char* lv2Unit = nullptr;
    // Only the editor reads it: it changes nothing in the sound, so it is not for automation
    // and a host's own controls leave it out.
    bool editorOnly = false;
    // How a value reads, in the editor's small knobs and in the text a host shows: one printf
    // conversion of the value, with the unit after it. A toggled parameter reads On or Off.
    const char* valueFormat = "%.2f";
};

constexpr std::uint32_t kParamRate = 0;
constexpr std::uint32_t kParamDepth = 1;
constexpr std::uint32_t kParamRandom = 2;
constexpr std::uint32_t kParamMix = 3;
constexpr std::uint32_t kParamSpread = 4;
constexpr std::uint32_t kParamFeedback = 5;
constexpr std::uint32_t kParamAdvanced = 6;
constexpr std::uint32_t kParamCount = 7;

// clang-format off
// Indexed by ParamGroup.
constexpr ParamGroupInfo kParamGroups[] = {
    {"main",     "Main"},
    {"advanced", "Advanced"},
};

// Indexed by parameter ID. Feedback is the gain of the wet signal fed back, hence a
// coefficient; Depth, Random, Mix and Spread are amounts with no unit of their own.
constexpr ParamInfo kParamInfos[] = {
    {"Rate",     ParamUnit::kHertz,   0.1f, 10.0f, 1.0f, "rate",     ParamGroup::kMain,     true,  false, true,  "hz", false, "%.1f Hz"},
    {"Depth",    ParamUnit::kGeneric, 0.0f, 1.0f,  0.5f, "depth",    ParamGroup::kMain,     true,  false, false},
    {"Random",   ParamUnit::kGeneric, 0.0f, 1.0f,  0.5f, "random",   ParamGroup::kMain,     true,  false, false},
    {"Mix",      ParamUnit::kGeneric, 0.0f, 1.0f,  0.5f, "mix",      ParamGroup::kAdvanced, false, false, false},
    {"Spread",   ParamUnit::kGeneric, 0.0f, 1.0f,  0.5f, "spread",   ParamGroup::kAdvanced, false, false, false},
    {"Feedback", ParamUnit::kGeneric, 0.0f, 0.5f,  0.0f, "feedback", ParamGroup::kAdvanced, false, false, false, "coef"},
    {"Advanced", ParamUnit::kBoolean, 0.0f, 1.0f,  0.0f, "advanced", ParamGroup::kAdvanced, true,  true,  false, nullptr, true},
};

// What each parameter does, in a sentence a host shows beside it (LV2's rdfs:comment).
// Indexed by parameter ID.
constexpr const char* kParamComments[] = {
    "How fast the four voices sweep their delay times, in sweeps per second.",
    "How far the voices sweep around their base delays: from still (0) to the widest sweep (1).",
    ("How far, and how fast, the voices drift across the stereo field: "
     "from still in the centre (0) to the widest, fastest drift (1)."),
    "The balance of dry and chorused signal: from all dry (0) to all chorus (1).",
    "The stereo width of the chorus: from mono (0) to its full width (1).",
    "How much of the chorus is fed back into the voices, through a low-pass filter.",
    "The editor's advanced page; it changes nothing in the sound.",
};

// clang-format on

// Sized by their rows, so that a row too few fails here rather than leaving a parameter
// without a name or a comment.
static_assert(std::size(kParamInfos) == kParamCount, "a row for each parameter ID");
static_assert(std::size(kParamComments) == kParamCount, "a comment for each parameter ID");

// Bypass, as the editor's footswitch sees it: 1 bypassed, 0 running. It is not one of the
// effect's parameters: the Audio Unit carries it as its bypass property and LV2 as the
// lv2:enabled port (the inverse); formats whose bypass is a parameter give it this row. Its
// address follows the parameters', so no parameter's address names it.
constexpr std::uint32_t kParamBypass = kParamCount;
// clang-format off
constexpr ParamInfo kBypassInfo =
    {"Bypass",   ParamUnit::kBoolean, 0.0f, 1.0f,  0.0f, "bypass",   ParamGroup::kMain,     true,  true,  false};
// clang-format on

} // namespace Quavelle
