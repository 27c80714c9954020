#pragma once

#include "EffectHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quavelle::Test {

// Opens a fresh instance of the component that `Component` returns before every test.
template <AudioComponent (*Component)(), class Base = ::testing::Test>
class EffectFixture : public Base {
protected:
    void SetUp() override {
        const AudioComponent component = Component();
        ASSERT_NE(component, nullptr) << "the component is not registered";
        effect_ = std::make_unique<EffectHost>(component);
        ASSERT_EQ(effect_->openStatus(), noErr);
    }

    std::unique_ptr<EffectHost> effect_;
};

} // namespace Quavelle::Test
