/*
 * Turns the parameter table into trees of nodes for the editor. The main tree is built in two
 * passes: first a flat list of nodes holding their starting values, then groups that pick their
 * children from that list. The bypass tree is a single node without a group, made by the same
 * helper.
 */
#include "editor/QuavelleParameterTree.h"

#include "params/ParamInfo.h"

#include <AudioToolbox/AudioUnitProperties.h>

#include <iterator>
#include <vector>

namespace {

constexpr AudioUnitParameterOptions kReadWrite =
    kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;

AudioUnitParameterOptions treeFlags(const Quavelle::ParamInfo& info) {
    return info.treeHighResolution ? kReadWrite | kAudioUnitParameterFlag_IsHighResolution
                                   : kReadWrite;
}

std::shared_ptr<AUParameter> createParameter(const Quavelle::ParamInfo& info,
                                             AUParameterAddress address) {
    // The unit comes from the table, so no custom unit name is passed, nor value strings or
    // dependent parameters.
    return AUParameterTree::createParameterWithIdentifier(info.identifier, info.name, address,
                                                          info.min, info.max, info.unit,
                                                          std::nullopt, treeFlags(info), {}, {});
}

} // namespace

std::shared_ptr<AUParameterTree> createQuavelleParameterTree(
    const std::function<AUValue(AUParameterAddress address, AUValue defaultValue)>& initialValue) {
    std::vector<std::shared_ptr<AUParameterNode>> parameters;
    // The id is both table index and node address, so reordering the table changes which address a
    // parameter answers to.
    for (AUParameterAddress id = 0; id < Quavelle::kParamCount; ++id) {
        const Quavelle::ParamInfo& info = Quavelle::kParamInfos[id];
        auto parameter = createParameter(info, id);
        parameter->setValue(initialValue(id, info.defaultValue));
        parameters.push_back(std::move(parameter));
    }

    std::vector<std::shared_ptr<AUParameterNode>> groups;
    for (std::size_t group = 0; group < std::size(Quavelle::kParamGroups); ++group) {
        std::vector<std::shared_ptr<AUParameterNode>> children;
        // The group's position in kParamGroups is compared with the enum value, so both must keep
        // the same order. Scanning ids upwards keeps each group's children in address order; a
        // parameter whose group has no entry would be missing from the tree.
        for (std::size_t id = 0; id < Quavelle::kParamCount; ++id)
            if (Quavelle::kParamInfos[id].group == static_cast<Quavelle::ParamGroup>(group))
                children.push_back(parameters[id]);
        const Quavelle::ParamGroupInfo& info = Quavelle::kParamGroups[group];
        groups.push_back(
            AUParameterTree::createGroupWithIdentifier(info.identifier, info.name, children));
    }
    return AUParameterTree::createTreeWithChildren(groups);
}

std::shared_ptr<AUParameterTree> createQuavelleBypassTree(AUValue bypassed) {
    auto bypass = createParameter(Quavelle::kBypassInfo, Quavelle::kParamBypass);
    bypass->setValue(bypassed);
    return AUParameterTree::createTreeWithChildren({bypass});
}
