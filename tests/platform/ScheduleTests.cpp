// Scheduled parameter events: the slice is cut at each event, and every value takes effect
// exactly at its own buffer offset.

#include "GainUnit.h"
#include "StandInOnly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Schedules parameter events on a gain unit, renders a slice of this many frames and compares each
// output frame with a value computed from the unit's own source signal. The expectations live in a
// table of segments that one parameterized test walks through; two further tests cover slices that
// are not processed and a queue that is full. Events have to be scheduled before the render they
// belong to, and a parameter reads its new value only after that render. Each test makes its own
// unit, so no queue or value carries over between tests.
constexpr UInt32 kFrames = 256;

AudioUnitParameterEvent immediate(AudioUnitParameterID id, UInt32 offset, float value) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.parameter = id;
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate.bufferOffset = offset;
    event.eventValues.immediate.value = value;
    return event;
}

// The start is signed because a ramp may have begun before the slice: start -128 with duration 256
// is half done at frame 0 and ends at frame 128.
AudioUnitParameterEvent ramp(AudioUnitParameterID id, SInt32 start, UInt32 duration, float from,
                             float to) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.parameter = id;
    event.eventType = kParameterEvent_Ramped;
    event.eventValues.ramp.startBufferOffset = start;
    event.eventValues.ramp.durationInFrames = duration;
    event.eventValues.ramp.startValue = from;
    event.eventValues.ramp.endValue = to;
    return event;
}

// From `frame` on (until the next segment) the output is in * gain + offset.
struct Segment {
    // Segments are listed by rising frame and the first starts at 0, since the test only steps
    // forward through them.
    UInt32 frame;
    float gain;
    float offset;
};

struct ScheduleCase {
    const char* name;
    // Passed to the unit in this order, which decides between two events at the same offset.
    std::vector<AudioUnitParameterEvent> events;
    std::vector<Segment> segments;
    // Read back after the slice, and the gain of every frame in the slice that follows.
    float gainAfter;
    float offsetAfter;
};

const std::vector<ScheduleCase>& scheduleCases() {
    // In the last case the ramp climbs 4 over 512 frames, so the cut at frame 128 gives 4 * 128 /
    // 512 = 1 and the end of the slice gives 4 * 256 / 512 = 2, which stays as the final gain
    // because the ramp is not carried on.
    static const std::vector<ScheduleCase> cases = {
        {"immediate mid slice",
         {immediate(GainUnit::kGain, 100, 2.0f)},
         {{0, 1.0f, 0.0f}, {100, 2.0f, 0.0f}},
         2.0f,
         0.0f},
        {"immediate at the start",
         {immediate(GainUnit::kGain, 0, 0.5f)},
         {{0, 0.5f, 0.0f}},
         0.5f,
         0.0f},
        {"immediates out of order",
         {immediate(GainUnit::kGain, 192, 2.0f), immediate(GainUnit::kGain, 64, 0.5f)},
         {{0, 1.0f, 0.0f}, {64, 0.5f, 0.0f}, {192, 2.0f, 0.0f}},
         2.0f,
         0.0f},
        {"same offset, later event wins",
         {immediate(GainUnit::kGain, 32, 4.0f), immediate(GainUnit::kGain, 32, 0.25f)},
         {{0, 1.0f, 0.0f}, {32, 0.25f, 0.0f}},
         0.25f,
         0.0f},
        {"two parameters",
         {immediate(GainUnit::kOffset, 32, 0.25f), immediate(GainUnit::kGain, 100, 0.5f)},
         {{0, 1.0f, 0.0f}, {32, 1.0f, 0.25f}, {100, 0.5f, 0.25f}},
         0.5f,
         0.25f},
        {"immediate beyond the slice takes effect afterwards",
         {immediate(GainUnit::kGain, 300, 2.0f)},
         {{0, 1.0f, 0.0f}},
         2.0f,
         0.0f},
        // A ramp holds, per piece, the value it has at the piece start.
        {"ramp inside the slice",
         {ramp(GainUnit::kGain, 64, 128, 0.0f, 2.0f)},
         {{0, 1.0f, 0.0f}, {64, 0.0f, 0.0f}, {192, 2.0f, 0.0f}},
         2.0f,
         0.0f},
        {"ramp begun in an earlier slice",
         {ramp(GainUnit::kGain, -128, 256, 0.0f, 4.0f)},
         {{0, 2.0f, 0.0f}, {128, 4.0f, 0.0f}},
         4.0f,
         0.0f},
        // The later event of a parameter stands, though the ramp would run past the slice.
        {"ramp overtaken by an immediate",
         {ramp(GainUnit::kGain, 0, 1024, 0.0f, 4.0f), immediate(GainUnit::kGain, 128, 0.25f)},
         {{0, 0.0f, 0.0f}, {128, 0.25f, 0.0f}},
         0.25f,
         0.0f},
        {"ramp cut by an immediate",
         {ramp(GainUnit::kGain, 0, 512, 0.0f, 4.0f), immediate(GainUnit::kOffset, 128, 0.5f)},
         {{0, 0.0f, 0.0f}, {128, 1.0f, 0.5f}},
         2.0f,
         0.5f},
    };
    return cases;
}

class ScheduleTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ScheduleTest, ValuesChangeExactlyAtTheirOffsets) {
    // A skip returns from the test body, so this stands before any unit is made.
    STAND_IN_ONLY(StandInReason::kImmediateEventsAtTheirOffset);
    const ScheduleCase& c = scheduleCases()[GetParam()];
    GainUnit gain(1);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    ASSERT_EQ(AudioUnitScheduleParameters(gain.unit(), c.events.data(),
                                          static_cast<UInt32>(c.events.size())),
              noErr);
    // Not yet applied: the values belong to the coming slice.
    EXPECT_EQ(gain.parameter(GainUnit::kGain), 1.0f);

    TestBufferList out(1, kFrames);
    ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
    std::size_t segment = 0;
    for (UInt32 i = 0; i < kFrames; ++i) {
        // Moves on once the next segment has begun: with starts 0, 32 and 100, frame 99 still uses
        // the second and frame 100 the third.
        while (segment + 1 < c.segments.size() && c.segments[segment + 1].frame <= i) {
            ++segment;
        }
        const Segment& s = c.segments[segment];
        // Exact: short binary fractions throughout.
        ASSERT_EQ(out.data(0)[i], GainUnit::source(0, i) * s.gain + s.offset) << "frame " << i;
    }
    EXPECT_EQ(gain.parameter(GainUnit::kGain), c.gainAfter);
    EXPECT_EQ(gain.parameter(GainUnit::kOffset), c.offsetAfter);

    // The queue is spent: the next slice runs on the final values throughout.
    ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
    // The source runs on across renders, so frame i of this slice is source frame 256 + i.
    for (UInt32 i = 0; i < kFrames; ++i) {
        ASSERT_EQ(out.data(0)[i], GainUnit::source(0, kFrames + i) * c.gainAfter + c.offsetAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Schedule, ScheduleTest,
                         ::testing::Range<std::size_t>(0, scheduleCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = scheduleCases()[info.param].name;
                             for (char& ch : name) {
                                 // Test names may hold only letters, digits and underscores and
                                 // must stay unique after the replacement: "immediate mid slice"
                                 // becomes immediate_mid_slice. The cast keeps a negative char out
                                 // of isalnum, where it would be undefined.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

TEST(Schedule, EventsOfASliceThatIsNotProcessedStillTakeEffect) {
    STAND_IN_ONLY(StandInReason::kEventsOfAnUnprocessedSlice);
    struct Situation {
        const char* name;
        bool bypass;
        UInt32 frames;
        OSStatus expected;
    };
    for (const Situation& s :
         {Situation{"bypassed", true, kFrames, noErr},
          Situation{"too many frames", false, 2000, kAudioUnitErr_TooManyFramesToProcess}}) {
        SCOPED_TRACE(s.name);
        GainUnit gain(1);
        ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, s.bypass), noErr);
        ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
        // The ramp ends at frame 64, inside either slice length, so its end value 0.75 is what
        // must remain.
        const AudioUnitParameterEvent events[] = {immediate(GainUnit::kGain, 10, 0.5f),
                                                  ramp(GainUnit::kOffset, 0, 64, 0.0f, 0.75f)};
        ASSERT_EQ(AudioUnitScheduleParameters(gain.unit(), events, 2), noErr);
        // Large enough for 2000 frames, so the buffer size is not what refuses the render.
        TestBufferList out(1, 2048);
        EXPECT_EQ(gain.render(s.frames, out.get()), s.expected);
        EXPECT_EQ(gain.parameter(GainUnit::kGain), 0.5f);
        EXPECT_EQ(gain.parameter(GainUnit::kOffset), 0.75f);
    }
}

TEST(Schedule, AFullQueueRefusesTheWholeCall) {
    STAND_IN_ONLY(StandInReason::kFixedEventQueue);
    GainUnit gain(1);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    const std::vector<AudioUnitParameterEvent> many(250, immediate(GainUnit::kGain, 5, 2.0f));
    ASSERT_EQ(AudioUnitScheduleParameters(gain.unit(), many.data(), 250), noErr);
    const std::vector<AudioUnitParameterEvent> more(7, immediate(GainUnit::kGain, 6, 0.5f));
    EXPECT_EQ(AudioUnitScheduleParameters(gain.unit(), more.data(), 7),
              kAudioUnitErr_CannotDoInCurrentContext);
    // 250 + 7 would exceed the 256 places and 250 + 6 fills them exactly, so this succeeds only if
    // the refused call left none of its seven events behind.
    ASSERT_EQ(AudioUnitScheduleParameters(gain.unit(), more.data(), 6), noErr);
    TestBufferList out(1, kFrames);
    ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
    EXPECT_EQ(gain.parameter(GainUnit::kGain), 0.5f);
    // Both groups were kept: frame 5 has the gain of the first call and frame 6 that of the last.
    EXPECT_EQ(out.data(0)[5], GainUnit::source(0, 5) * 2.0f);
    EXPECT_EQ(out.data(0)[6], GainUnit::source(0, 6) * 0.5f);
}

} // namespace
