#pragma once

#include "params/ParamInfo.h"

#include <AudioToolbox/AUParameters.h>

#include <array>
#include <memory>

namespace Quavelle::Test {

// Counts a tree's observer calls per address, for as long as it exists.
class ObserverCount {
public:
    explicit ObserverCount(std::shared_ptr<AUParameterTree> observed) : tree_(std::move(observed)) {
        token_ = tree_->tokenByAddingParameterObserver(
            [this](AUParameterAddress address, AUValue value) {
                // at() throws for an address outside 0 to 6.
                ++calls.at(address);
                lastValue.at(address) = value;
            });
    }
    ~ObserverCount() { tree_->removeParameterObserver(token_); }
    // The observer holds this object's address, so a copy would not be the one counting.
    ObserverCount(const ObserverCount&) = delete;
    ObserverCount& operator=(const ObserverCount&) = delete;

    int total() const {
        int sum = 0;
        for (int count : calls)
            sum += count;
        return sum;
    }

    // By address: the parameters of the table.
    std::array<int, Quavelle::kParamCount> calls{};
    std::array<AUValue, Quavelle::kParamCount> lastValue{};

private:
    std::shared_ptr<AUParameterTree> tree_;
    AUParameterObserverToken token_ = nullptr;
};

} // namespace Quavelle::Test
