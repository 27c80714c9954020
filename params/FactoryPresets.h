#pragma once

#include "params/ParamInfo.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace Quavelle {

// The effect's factory presets, which every format offers, each named for what it does to a
// sound. A row sets every parameter by its identifier in kParamInfos; the table is checked as
// it compiles, so a row that leaves a parameter out, names one twice or one the parameter table
// lacks, or sets a value outside its range does not build.
struct PresetSetting {
    std::string_view identifier;
    float value = 0.0f;
};

struct FactoryPresetRow {
    const char* slug = "";  // for URIs and file names
    const char* label = ""; // what hosts show
    std::array<PresetSetting, kParamCount> settings{};
};

// clang-format off
constexpr FactoryPresetRow kFactoryPresetRows[] = {
    {"gentle-doubler", "Gentle Doubler",
     {{{"rate", 0.4f},  {"depth", 0.25f}, {"random", 0.2f}, {"mix", 0.35f}, {"spread", 0.6f},
       {"feedback", 0.0f},  {"advanced", 0.0f}}}},
    {"wide-shimmer",   "Wide Shimmer",
     {{{"rate", 1.8f},  {"depth", 0.6f},  {"random", 0.7f}, {"mix", 0.5f},  {"spread", 1.0f},
       {"feedback", 0.15f}, {"advanced", 1.0f}}}},
    {"slow-swirl",     "Slow Swirl",
     {{{"rate", 0.15f}, {"depth", 0.8f},  {"random", 0.4f}, {"mix", 0.5f},  {"spread", 0.7f},
       {"feedback", 0.25f}, {"advanced", 1.0f}}}},
    {"seasick-warble", "Seasick Warble",
     {{{"rate", 6.5f},  {"depth", 1.0f},  {"random", 0.9f}, {"mix", 0.6f},  {"spread", 0.8f},
       {"feedback", 0.35f}, {"advanced", 1.0f}}}},
};
// clang-format on

inline constexpr std::size_t kFactoryPresetCount = std::size(kFactoryPresetRows);

// A preset with its values in parameter-ID order, as the formats apply them.
struct FactoryPreset {
    const char* slug = "";
    const char* label = "";
    std::array<float, kParamCount> values{};
};

namespace FactoryPresetTable {

// The parameter ID of an identifier; kParamCount for none.
constexpr std::size_t idOf(std::string_view identifier) {
    for (std::size_t id = 0; id < kParamCount; ++id) {
        if (identifier == kParamInfos[id].identifier)
            return id;
    }
    return kParamCount;
}

// Every parameter once (a row has one setting per parameter, so none twice means all), each
// within its range.
constexpr bool setsEachParameterInRange(const FactoryPresetRow& row) {
    std::array<bool, kParamCount> set{};
    for (const PresetSetting& setting : row.settings) {
        const std::size_t id = idOf(setting.identifier);
        if (id == kParamCount || set[id])
            return false;
        set[id] = true;
        if (!(setting.value >= kParamInfos[id].min && setting.value <= kParamInfos[id].max))
            return false;
    }
    return true;
}

constexpr bool allValid() {
    for (const FactoryPresetRow& row : kFactoryPresetRows) {
        if (!setsEachParameterInRange(row))
            return false;
    }
    return true;
}

constexpr std::array<FactoryPreset, kFactoryPresetCount> inParameterOrder() {
    std::array<FactoryPreset, kFactoryPresetCount> presets{};
    for (std::size_t p = 0; p < kFactoryPresetCount; ++p) {
        const FactoryPresetRow& row = kFactoryPresetRows[p];
        presets[p].slug = row.slug;
        presets[p].label = row.label;
        for (const PresetSetting& setting : row.settings)
            presets[p].values[idOf(setting.identifier)] = setting.value;
    }
    return presets;
}

} // namespace FactoryPresetTable

static_assert(FactoryPresetTable::allValid(),
              "every factory preset sets each parameter of kParamInfos once, within its range");

inline constexpr std::array<FactoryPreset, kFactoryPresetCount> kFactoryPresets =
    FactoryPresetTable::inParameterOrder();

} // namespace Quavelle
