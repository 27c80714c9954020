#pragma once

#include "host/ParameterDescription.h"
#include "host/ParameterSetting.h"

#include <string_view>
#include <vector>

namespace Quavelle::Host {

// Turns `NAME=VALUE` assignments into parameter settings. NAME is a parameter's name in any
// letter case or its numeric ID; VALUE must be a finite number inside the parameter's range.
// The unit itself stores whatever it is given, so the range is kept here, on the tool's side.
class ParameterResolver {
public:
    explicit ParameterResolver(std::vector<ParameterDescription> parameters);

    // HostError naming what is wrong with the assignment.
    ParameterSetting resolve(std::string_view assignment) const;

private:
    const ParameterDescription& find(std::string_view name) const;

    std::vector<ParameterDescription> known_;
};

} // namespace Quavelle::Host
