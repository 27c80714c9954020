#pragma once

#include <AudioToolbox/AUParameters.h>
#include <Foundation/NSRunLoop.h>

#include <memory>
#include <string>
#include <vector>

// A real parameter tree of a few parameters that records what reaches its implementor, i.e.
// what a control wrote (the effect would receive exactly these values).
class TestParameterTree {
public:
    struct Row {
        AUParameterAddress address = 0;
        AUValue minValue = 0;
        AUValue maxValue = 1;
        AUValue value = 0.5f;
    };

    explicit TestParameterTree(const std::vector<Row>& rows) {
        std::vector<std::shared_ptr<AUParameterNode>> children;
        for (const Row& row : rows) {
            auto parameter = AUParameterTree::createParameterWithIdentifier(
                "p" + std::to_string(row.address), "P", row.address, row.minValue, row.maxValue,
                kAudioUnitParameterUnit_Generic, std::nullopt, 0, {}, {});
            children.push_back(parameter);
        }
        tree = AUParameterTree::createTreeWithChildren(std::move(children));
        // Initial values as if copied from the effect: nothing is written back.
        for (const Row& row : rows)
            parameter(row.address)->setValue(row.value, nullptr);
        tree->setImplementorValueObserver(
            [this](AUParameter*, AUValue value) { written.push_back(value); });
    }

    TestParameterTree(const TestParameterTree&) = delete;
    TestParameterTree& operator=(const TestParameterTree&) = delete;

    std::shared_ptr<AUParameter> parameter(AUParameterAddress address) const {
        return tree->parameterWithAddress(address);
    }

    std::shared_ptr<AUParameterTree> tree;
    std::vector<AUValue> written;
};

// Runs what the main queue holds, including what those tasks post.
inline void runMainQueue() {
    NSRunLoop::mainRunLoop()->runPending();
}
