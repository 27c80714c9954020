#pragma once

#include <AudioToolbox/AudioToolbox.h>

#include <array>
#include <bitset>

namespace Quavelle::Test {

// An Audio Unit instance made through the component system whose seven parameter values and
// failing reads the test scripts, and which counts the calls it gets. It shows what the editor
// does with a unit without involving the effect.
class ScriptedUnit {
public:
    static constexpr unsigned kParameterCount = 7;
    // Answered for a read the test made fail.
    static constexpr OSStatus kReadFailure = -10878;

    ScriptedUnit();
    ~ScriptedUnit();
    ScriptedUnit(const ScriptedUnit&) = delete;
    ScriptedUnit& operator=(const ScriptedUnit&) = delete;

    AudioUnit unit() const { return instance_; }

    struct State {
        std::array<float, kParameterCount> values{1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f};
        std::bitset<kParameterCount> failingReads;
        int getCalls = 0;
        int setCalls = 0;
    };
    State& state() { return *scripted_; }

private:
    AudioUnit instance_ = nullptr;
    State* scripted_ = nullptr;
};

} // namespace Quavelle::Test
