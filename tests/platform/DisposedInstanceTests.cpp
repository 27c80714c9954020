// Calls on a handle whose instance the host has disposed of: each answers badComponentInstance
// without touching the freed instance (AddressSanitizer would see it), and an instance opened
// after it is not reached through the old handle. A NULL handle is a parameter error.

#include "GainUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the same table of calls against two kinds of bad handle, one whose instance was disposed of
// and one that is null, and expects a different status for each. Each row wraps one API call as a
// function of the handle, and the tests pick rows by index. Two further tests cover the queries
// that return no OSStatus and the instances opened after a disposal. They rely on GainUnit::unit()
// still returning the old handle after dispose().
struct HandleCall {
    const char* name;
    std::function<OSStatus(AudioUnit)> call;
};

// Does nothing; the rows that add and remove a listener only need a function address to pass.
void listener(void*, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {}

OSStatus notify(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                AudioBufferList*) {
    return noErr;
}

// A new row gives two tests, one for each kind of handle. Rows pass otherwise complete arguments,
// so that the handle is the only thing to refuse.
const std::vector<HandleCall>& handleCalls() {
    static const std::vector<HandleCall> calls = {
        {"Initialize", [](AudioUnit u) { return AudioUnitInitialize(u); }},
        {"Uninitialize", [](AudioUnit u) { return AudioUnitUninitialize(u); }},
        {"GetPropertyInfo",
         [](AudioUnit u) {
             UInt32 size = 0;
             Boolean writable = false;
             return AudioUnitGetPropertyInfo(u, kAudioUnitProperty_MaximumFramesPerSlice,
                                             kAudioUnitScope_Global, 0, &size, &writable);
         }},
        {"GetProperty",
         [](AudioUnit u) {
             // A real buffer and its true size, so that the status cannot come from the out
             // arguments.
             UInt32 frames = 0;
             UInt32 size = sizeof frames;
             return AudioUnitGetProperty(u, kAudioUnitProperty_MaximumFramesPerSlice,
                                         kAudioUnitScope_Global, 0, &frames, &size);
         }},
        {"SetProperty",
         [](AudioUnit u) {
             const UInt32 frames = 512;
             return AudioUnitSetProperty(u, kAudioUnitProperty_MaximumFramesPerSlice,
                                         kAudioUnitScope_Global, 0, &frames, sizeof frames);
         }},
        {"AddPropertyListener",
         [](AudioUnit u) {
             return AudioUnitAddPropertyListener(u, kAudioUnitProperty_StreamFormat, &listener,
                                                 nullptr);
         }},
        {"RemovePropertyListener",
         [](AudioUnit u) {
             // Nothing was registered before this call; the handle has to be refused before the
             // listener is looked for.
             return AudioUnitRemovePropertyListenerWithUserData(u, kAudioUnitProperty_StreamFormat,
                                                                &listener, nullptr);
         }},
        {"AddRenderNotify",
         [](AudioUnit u) { return AudioUnitAddRenderNotify(u, &notify, nullptr); }},
        {"RemoveRenderNotify",
         [](AudioUnit u) { return AudioUnitRemoveRenderNotify(u, &notify, nullptr); }},
        {"GetParameter",
         [](AudioUnit u) {
             AudioUnitParameterValue value = 0;
             return AudioUnitGetParameter(u, GainUnit::kGain, kAudioUnitScope_Global, 0, &value);
         }},
        {"SetParameter",
         [](AudioUnit u) {
             return AudioUnitSetParameter(u, GainUnit::kGain, kAudioUnitScope_Global, 0, 2.0f, 0);
         }},
        {"ScheduleParameters",
         [](AudioUnit u) {
             // The zeroed scope and element mean the global scope, element 0, where the gain
             // lives.
             AudioUnitParameterEvent event{};
             event.parameter = GainUnit::kGain;
             event.eventType = kParameterEvent_Immediate;
             event.eventValues.immediate.value = 2.0f;
             return AudioUnitScheduleParameters(u, &event, 1);
         }},
        {"Render",
         [](AudioUnit u) {
             // Two buffers for the 64 frames asked for below, and a time stamp marked valid, so
             // the render request itself is in order.
             TestBufferList out(2, 64);
             AudioTimeStamp time{};
             time.mFlags = kAudioTimeStampSampleTimeValid;
             AudioUnitRenderActionFlags flags = 0;
             return AudioUnitRender(u, &flags, &time, 0, 64, out.get());
         }},
        {"Reset", [](AudioUnit u) { return AudioUnitReset(u, kAudioUnitScope_Global, 0); }},
        {"Dispose", [](AudioUnit u) { return AudioComponentInstanceDispose(u); }},
    };
    return calls;
}

// The name is used unchanged as a test name, so rows need unique names without spaces or
// punctuation.
std::string callName(const ::testing::TestParamInfo<std::size_t>& info) {
    return handleCalls()[info.param].name;
}

class HandleCallTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HandleCallTest, OnADisposedInstanceAnswersBadComponentInstance) {
    GainUnit gain;
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    ASSERT_EQ(gain.dispose(), noErr);
    // For the Dispose row this is a second disposal of the same instance, which must be refused
    // like the other calls.
    EXPECT_EQ(handleCalls()[GetParam()].call(gain.unit()), badComponentInstance);
}

TEST_P(HandleCallTest, OnNullIsAParameterError) {
    EXPECT_EQ(handleCalls()[GetParam()].call(nullptr), kAudio_ParamError);
}

// The end of the range is exclusive, so the indices run from 0 to the last row.
INSTANTIATE_TEST_SUITE_P(Calls, HandleCallTest,
                         ::testing::Range<std::size_t>(0, handleCalls().size()), callName);

TEST(DisposedInstance, HasNoComponentAndCanDoNothing) {
    GainUnit gain;
    // Both queries are asked before the disposal too, which shows that the later answers come from
    // it. They return a component and a Boolean, so they have no place in the table.
    ASSERT_EQ(AudioComponentInstanceGetComponent(gain.unit()), GainUnit::component());
    ASSERT_TRUE(AudioComponentInstanceCanDo(gain.unit(), kAudioUnitRenderSelect));
    ASSERT_EQ(gain.dispose(), noErr);
    EXPECT_EQ(AudioComponentInstanceGetComponent(gain.unit()), nullptr);
    EXPECT_FALSE(AudioComponentInstanceCanDo(gain.unit(), kAudioUnitRenderSelect));
}

// The instances opened next reuse the freed place; the old handle reaches none of them.
TEST(DisposedInstance, InstancesOpenedAfterItAreNotReachedThroughItsHandle) {
    GainUnit first;
    ASSERT_EQ(first.dispose(), noErr);
    // The vector keeps all four open at once, so each needs a place of its own.
    std::vector<std::unique_ptr<GainUnit>> later;
    for (int i = 0; i < 4; ++i) {
        later.push_back(std::make_unique<GainUnit>());
        ASSERT_NE(later.back()->unit(), first.unit());
        ASSERT_EQ(later.back()->setParameter(GainUnit::kGain, 3.0f), noErr);
    }
    // No gain is set to -1, so a value written by the refused read would show.
    AudioUnitParameterValue value = -1.0f;
    EXPECT_EQ(
        AudioUnitGetParameter(first.unit(), GainUnit::kGain, kAudioUnitScope_Global, 0, &value),
        badComponentInstance);
    EXPECT_EQ(value, -1.0f) << "a refused read leaves the value alone";
    EXPECT_EQ(
        AudioUnitSetParameter(first.unit(), GainUnit::kGain, kAudioUnitScope_Global, 0, 7.0f, 0),
        badComponentInstance);
    // The write through the old handle carried 7, so a gain no longer at 3 would be the one it
    // reached.
    for (const auto& gain : later)
        EXPECT_EQ(gain->parameter(GainUnit::kGain), 3.0f);
}

} // namespace
