/*
 * Hands out a group's children and flattens the nesting below it into one list of parameters.
 */
#include <AudioToolbox/AUParameters.h>

const std::vector<std::shared_ptr<AUParameterNode>>& AUParameterGroup::children() const {
    return children_;
}

// Recursion is depth first in child order: children A, a group of B and C, then D give A, B, C, D.
std::vector<std::shared_ptr<AUParameter>> AUParameterGroup::allParameters() const {
    std::vector<std::shared_ptr<AUParameter>> parameters;
    for (const auto& child : children_) {
        if (auto parameter = std::dynamic_pointer_cast<AUParameter>(child)) {
            parameters.push_back(std::move(parameter));
        } else if (auto group = std::dynamic_pointer_cast<AUParameterGroup>(child)) {
            auto below = group->allParameters();
            parameters.insert(parameters.end(), below.begin(), below.end());
        }
    }
    return parameters;
}
