#include "clap/ClapParameters.h"

#include "formats/CoreValue.h"
#include "formats/ParameterText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Quavelle::Clap {

namespace {

// Copies text into a fixed field, cut to fit, always ended.
void copyText(const std::string& text, char* field, std::size_t size) {
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

} // namespace

std::uint32_t ClapParameters::count() {
    return kCoreValueCount;
}

std::uint32_t ClapParameters::flags(std::uint32_t id) {
    if (id == kParamBypass)
        return kParamIsBypass | kParamIsStepped | kParamIsAutomatable;
    const Quavelle::ParamInfo& row = coreValueInfo(id);
    std::uint32_t flags = row.toggled ? kParamIsStepped : 0;
    // What only the editor reads changes nothing in the sound: no automation, and hidden from
    // the host's own controls, as the other formats keep it.
    flags |= row.editorOnly ? kParamIsHidden : kParamIsAutomatable;
    return flags;
}

bool ClapParameters::info(std::uint32_t index, ParamInfo& info) {
    if (index >= count())
        return false;
    const Quavelle::ParamInfo& row = coreValueInfo(index);
    info = {};
    info.id = index;
    info.flags = flags(index);
    info.cookie = nullptr;
    copyText(row.name, info.name, sizeof info.name);
    // The host's bypass belongs to no group of the editor's.
    copyText(index == kParamBypass ? "" : kParamGroups[static_cast<int>(row.group)].name,
             info.module, sizeof info.module);
    info.minValue = row.min;
    info.maxValue = row.max;
    info.defaultValue = row.defaultValue;
    return true;
}

bool ClapParameters::valueToText(std::uint32_t id, double value, char* buffer,
                                 std::uint32_t capacity) {
    if (!isCoreValue(id) || buffer == nullptr || capacity == 0)
        return false;
    copyText(ParameterText::format(id, value), buffer, capacity);
    return true;
}

} // namespace Quavelle::Clap
