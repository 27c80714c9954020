// The render sequence: pulling the input, in-place and out-of-place buffers, bypass,
// connections and render notifications.

#include "GainUnit.h"
#include "StandInOnly.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Within the default limit of 1156 frames per slice, so renders of this length are not refused for
// their size.
constexpr UInt32 kFrames = 256;

// Exact: the source values have few significant bits and the gains and offsets are short
// binary fractions, so every product and sum below is exact in single precision.
void expectOutput(const AudioBufferList& list, UInt32 frames, float gain, float offset,
                  SInt64 firstFrame = 0) {
    // The buffer index doubles as the channel number for the source signal, so the list must be
    // non-interleaved. The asserts here are fatal for this helper and do not stop the test that
    // called it.
    for (UInt32 b = 0; b < list.mNumberBuffers; ++b) {
        // Must match exactly: 256 frames are 1024 bytes. That also proves that a larger buffer was
        // trimmed to the slice.
        ASSERT_EQ(list.mBuffers[b].mDataByteSize, frames * sizeof(float));
        const auto* samples = static_cast<const float*>(list.mBuffers[b].mData);
        ASSERT_NE(samples, nullptr);
        for (UInt32 i = 0; i < frames; ++i) {
            // The frame number is counted from the first render on, not from the start of the
            // slice. For a second slice of 256 frames the caller passes 256, and index 0 is then
            // compared with source frame 256.
            ASSERT_EQ(samples[i], GainUnit::source(b, firstFrame + i) * gain + offset)
                << "buffer " << b << " frame " << i;
        }
    }
}

TEST(Render, InPlaceReturnsTheInputBuffersProcessed) {
    GainUnit gain;
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 0.5f), noErr);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    // The last argument leaves the list without buffers of its own, so the unit has to supply the
    // data pointers.
    TestBufferList out(2, kFrames, false);
    ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
    EXPECT_EQ(gain.pulls, 1u);
    // Fatal, because the loop below indexes an entry per channel.
    ASSERT_EQ(gain.pulledBuffers.size(), 2u);
    for (UInt32 b = 0; b < 2; ++b) {
        // The output pointers are the very ones the input callback was given: the samples were
        // processed where they lay and not copied.
        EXPECT_EQ(out.data(b), gain.pulledBuffers[b]);
    }
    expectOutput(*out.get(), kFrames, 0.5f, 0.0f);
}

TEST(Render, InPlaceIntoCallerBuffersFillsThem) {
    GainUnit gain;
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 2.0f), noErr);
    ASSERT_EQ(gain.setParameter(GainUnit::kOffset, 0.25f), noErr);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    // Oversized buffers are trimmed to the slice.
    TestBufferList out(2, kFrames + 10);
    ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
    for (UInt32 b = 0; b < 2; ++b) {
        // The unit may not swap the pointers when the caller brings memory. The result has to be
        // written into the caller's own storage.
        EXPECT_EQ(out.data(b), out.storage(b).data());
    }
    // The buffers had room for 266 frames, 1064 bytes. The helper insists on the 1024 bytes of the
    // slice.
    expectOutput(*out.get(), kFrames, 2.0f, 0.25f);
}

TEST(Render, OutOfPlaceLeavesTheInputAlone) {
    GainUnit gain;
    // The callback then hands over the test's own buffers, which can be inspected after the render
    // for unwanted writes.
    gain.repointInput = true;
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 0.5f), noErr);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    // Accepted while initialized, unlike most settings.
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_InPlaceProcessing, 0), noErr);
    // Both passes use one instance, so the second continues the signal where the first ended.
    for (const bool callerBuffers : {true, false}) {
        SCOPED_TRACE(callerBuffers ? "caller buffers" : "unit buffers");
        TestBufferList out(2, kFrames, callerBuffers);
        ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
        // The render helper moves the sample time on by each slice: the caller-buffer pass covers
        // frames 0 to 255, the other starts at 256.
        const SInt64 first = callerBuffers ? 0 : kFrames;
        for (UInt32 b = 0; b < 2; ++b) {
            // Different memory on both sides is the first half of the promise. The loop below
            // checks the other half: the input still holds the source signal and not the halved
            // one.
            EXPECT_NE(out.data(b), gain.hostInput[b].data());
            for (UInt32 i = 0; i < kFrames; ++i) {
                ASSERT_EQ(gain.hostInput[b][i], GainUnit::source(b, first + i));
            }
        }
        expectOutput(*out.get(), kFrames, 0.5f, 0.0f, first);
    }
}

TEST(Render, MonoSliceOfTheMaximumLength) {
    GainUnit gain(1);
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 2.0f), noErr);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    // 1156 is the default limit itself, so this is the longest slice accepted without changing it.
    // The mono instance also covers the 1-in, 1-out pair.
    TestBufferList out(1, 1156);
    ASSERT_EQ(gain.render(1156, out.get()), noErr);
    expectOutput(*out.get(), 1156, 2.0f, 0.0f);
}

// The two choices that decide where the output ends up: whether the unit may process in place, and
// whether the caller brings memory.
struct BypassCase {
    bool inPlace;
    bool callerBuffers;
};

class BypassTest : public ::testing::TestWithParam<BypassCase> {};

TEST_P(BypassTest, PassesTheInputThroughUnprocessed) {
    const BypassCase c = GetParam();
    GainUnit gain;
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_InPlaceProcessing, c.inPlace), noErr);
    // With a gain of 2, a unit that still processed the slice would double the samples and fail
    // the comparison with a gain of 1 below.
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 2.0f), noErr);
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 1), noErr);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    TestBufferList out(2, kFrames, c.callerBuffers);
    ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
    expectOutput(*out.get(), kFrames, 1.0f, 0.0f);
    // The input buffers can be handed straight back in this combination alone. With caller buffers
    // the samples must reach the caller's memory, and out of place the output must not share the
    // input's memory.
    if (c.inPlace && !c.callerBuffers) {
        EXPECT_EQ(out.data(0), gain.pulledBuffers[0]);
    }
}

// All four combinations of the two flags. The audible result is the same in each.
INSTANTIATE_TEST_SUITE_P(Render, BypassTest,
                         ::testing::Values(BypassCase{true, true}, BypassCase{true, false},
                                           BypassCase{false, true}, BypassCase{false, false}));

// Switching bypass off asks for a reset that the next slice that is not bypassed performs on
// the render thread, never the thread that switched; a host's Reset clears at once.
TEST(Render, SwitchingBypassOffResetsOnlyAnInitializedUnitAtItsNextSlice) {
    STAND_IN_ONLY(StandInReason::kBypassResetOnTheRenderThread);
    GainUnit gain;
    TestBufferList out(2, 64);
    // Reads the component's own reset counter through the public property call, so the test can
    // watch for resets without touching the render state.
    const auto resets = [&] { return gain.uint32Property(GainUnit::kResetCountProperty); };
    // On and off before Initialize must leave no request behind, so the first slice afterwards
    // still finds a count of 0.
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 1), noErr);
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 0), noErr);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    ASSERT_EQ(gain.render(64, out.get()), noErr);
    EXPECT_EQ(resets(), 0u) << "switched off before Initialize";

    // Off to off is not a change, so it asks for nothing.
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 0), noErr);
    ASSERT_EQ(gain.render(64, out.get()), noErr);
    EXPECT_EQ(resets(), 0u) << "already off";
    // Switching on asks for nothing either, and a bypassed slice does not reset.
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 1), noErr);
    ASSERT_EQ(gain.render(64, out.get()), noErr);
    EXPECT_EQ(resets(), 0u);

    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 0), noErr);
    // The new setting can be read at once, while the reset it asked for waits for the next slice.
    EXPECT_EQ(gain.uint32Property(kAudioUnitProperty_BypassEffect), 0u);
    EXPECT_EQ(resets(), 0u) << "not on the switching thread";
    ASSERT_EQ(gain.render(64, out.get()), noErr);
    EXPECT_EQ(resets(), 1u);
    // The slice before has used up the request, so this one adds nothing.
    ASSERT_EQ(gain.render(64, out.get()), noErr);
    EXPECT_EQ(resets(), 1u) << "once";

    // Off and on again before a slice: the bypassed slice leaves the request for the next one.
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 1), noErr);
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 0), noErr);
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 1), noErr);
    // Bypassed, so the count stays at 1 while the request from switching off stays pending.
    ASSERT_EQ(gain.render(64, out.get()), noErr);
    EXPECT_EQ(resets(), 1u);
    // A second switch-off while a request is pending. The next slice takes the count from 1 to 2
    // and not to 3: the requests merge into one.
    ASSERT_EQ(gain.setUInt32Property(kAudioUnitProperty_BypassEffect, 0), noErr);
    ASSERT_EQ(gain.render(64, out.get()), noErr);
    EXPECT_EQ(resets(), 2u);

    // No render lies between this call and the check, so the third reset must have happened inside
    // the call itself.
    ASSERT_EQ(AudioUnitReset(gain.unit(), kAudioUnitScope_Global, 0), noErr);
    EXPECT_EQ(resets(), 3u);
}

TEST(Render, ConnectionPullsFromTheUpstreamUnitAndTakesItsFormat) {
    // Declared before the downstream unit and therefore destroyed after it, so the connection does
    // not outlive its source.
    GainUnit upstream;
    ASSERT_EQ(upstream.setParameter(GainUnit::kGain, 2.0f), noErr);
    // Differs from the 48000 both units are opened with, so a rate of 96000 on the downstream
    // input can have come only through the connection.
    const Float64 rate = 96000.0;
    ASSERT_EQ(AudioUnitSetProperty(upstream.unit(), kAudioUnitProperty_SampleRate,
                                   kAudioUnitScope_Output, 0, &rate, sizeof rate),
              noErr);
    ASSERT_EQ(AudioUnitInitialize(upstream.unit()), noErr);

    // Opened without the input callback, because the connection is to feed it. The test's last
    // check depends on this too.
    GainUnit downstream(2, 48000.0, false);
    ASSERT_EQ(downstream.setParameter(GainUnit::kGain, 0.5f), noErr);
    // The source unit, its output bus and the input bus it feeds.
    const AudioUnitConnection connection{upstream.unit(), 0, 0};
    ASSERT_EQ(AudioUnitSetProperty(downstream.unit(), kAudioUnitProperty_MakeConnection,
                                   kAudioUnitScope_Input, 0, &connection, sizeof connection),
              noErr);
    AudioStreamBasicDescription format{};
    UInt32 size = sizeof format;
    ASSERT_EQ(AudioUnitGetProperty(downstream.unit(), kAudioUnitProperty_StreamFormat,
                                   kAudioUnitScope_Input, 0, &format, &size),
              noErr);
    EXPECT_EQ(format.mSampleRate, rate);
    // An input fed by a connection takes its format from there only.
    Boolean writable = true;
    ASSERT_EQ(AudioUnitGetPropertyInfo(downstream.unit(), kAudioUnitProperty_StreamFormat,
                                       kAudioUnitScope_Input, 0, nullptr, &writable),
              noErr);
    EXPECT_FALSE(writable);

    ASSERT_EQ(AudioUnitInitialize(downstream.unit()), noErr);
    TestBufferList out(2, kFrames);
    ASSERT_EQ(downstream.render(kFrames, out.get()), noErr);
    // The downstream render reached the upstream unit, which pulled its own callback once for the
    // slice.
    EXPECT_EQ(upstream.pulls, 1u);
    // The gains of 2.0 and 0.5 cancel out, so the source signal comes back unchanged. If either
    // unit were skipped, the samples would be halved or doubled.
    expectOutput(*out.get(), kFrames, 1.0f, 0.0f);

    // A null source unit removes the connection, and this is accepted while the unit is
    // initialized. With no callback to fall back on, the next render has nowhere to pull from.
    const AudioUnitConnection none{nullptr, 0, 0};
    ASSERT_EQ(AudioUnitSetProperty(downstream.unit(), kAudioUnitProperty_MakeConnection,
                                   kAudioUnitScope_Input, 0, &none, sizeof none),
              noErr);
    EXPECT_EQ(downstream.render(kFrames, out.get()), kAudioUnitErr_NoConnection);
}

// What one listener heard, one entry per call in both vectors, in the order of the calls.
struct NotifyLog {
    std::vector<AudioUnitRenderActionFlags> flags;
    std::vector<UInt32> frames;
};

// Called before and after the render alike; the flags tell which of the two it was. They are
// copied at the time of the call because the pointer is not kept.
OSStatus recordRender(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                      UInt32, UInt32 frames, AudioBufferList*) {
    auto* log = static_cast<NotifyLog*>(refCon);
    log->flags.push_back(*flags);
    log->frames.push_back(frames);
    return noErr;
}

TEST(Render, NotificationsRunBeforeAndAfterAndReportErrors) {
    GainUnit gain;
    NotifyLog log;
    ASSERT_EQ(AudioUnitAddRenderNotify(gain.unit(), &recordRender, &log), noErr);
    TestBufferList out(2, kFrames);

    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(gain.render(kFrames, out.get(), &flags), noErr);
    EXPECT_EQ(log.flags, (std::vector<AudioUnitRenderActionFlags>{
                             kAudioUnitRenderAction_PreRender, kAudioUnitRenderAction_PostRender}));
    EXPECT_EQ(log.frames, (std::vector<UInt32>{kFrames, kFrames}));
    // The phase bits are meant for the listeners and do not leak into the flags the caller gets
    // back.
    EXPECT_EQ(flags, 0u);

    ASSERT_EQ(AudioUnitRemoveRenderNotify(gain.unit(), &recordRender, &log), noErr);
    // Emptied after the removal, so whatever it holds below would have come from the new render.
    log = {};
    ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
    EXPECT_TRUE(log.flags.empty());
}

// A refused render still tells the post-render listeners, with the error flag: the first one
// and one after renders that passed.
TEST(Render, ARefusedRenderTellsThePostRenderListeners) {
    STAND_IN_ONLY(StandInReason::kRefusedRenderNotified);
    GainUnit gain;
    NotifyLog log;
    ASSERT_EQ(AudioUnitAddRenderNotify(gain.unit(), &recordRender, &log), noErr);
    // Large enough for the 2000-frame request below, which is then refused for its length alone.
    TestBufferList out(2, 2048);
    EXPECT_EQ(gain.render(kFrames, out.get()), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
    EXPECT_EQ(gain.render(2000, out.get()), kAudioUnitErr_TooManyFramesToProcess);
    const AudioUnitRenderActionFlags refused =
        kAudioUnitRenderAction_PostRender | kAudioUnitRenderAction_PostRenderError;
    // Three renders give four entries. A refused one reports the post phase with the error bit and
    // has no pre phase; the one that passed gives the usual pair.
    EXPECT_EQ(log.flags, (std::vector<AudioUnitRenderActionFlags>{
                             refused, kAudioUnitRenderAction_PreRender,
                             kAudioUnitRenderAction_PostRender, refused}));
}

TEST(Render, AnyNumberOfRenderNotificationsRun) {
    GainUnit gain;
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    // Sized once and not grown, because the address of each element is registered as user data and
    // growth would move the elements.
    std::vector<NotifyLog> logs(20);
    for (NotifyLog& log : logs) {
        ASSERT_EQ(AudioUnitAddRenderNotify(gain.unit(), &recordRender, &log), noErr);
    }
    // Adding one that is there already changes nothing.
    ASSERT_EQ(AudioUnitAddRenderNotify(gain.unit(), &recordRender, &logs[0]), noErr);
    // Takes out one in the middle, and the others must still be called.
    ASSERT_EQ(AudioUnitRemoveRenderNotify(gain.unit(), &recordRender, &logs[3]), noErr);
    TestBufferList out(2, kFrames);
    ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
    for (std::size_t i = 0; i < logs.size(); ++i) {
        // Two calls each, before and after the render. Entry 0 was added twice and still counts 2,
        // not 4; entry 3 was removed and counts 0.
        EXPECT_EQ(logs[i].flags.size(), i == 3 ? 0u : 2u) << "notification " << i;
    }
}

// A host that feeds one output to two inputs renders it twice at one sample time: the second
// render is answered without pulling the input again.
TEST(Render, ASecondRenderAtTheSameTimeDoesNotPullAgain) {
    GainUnit gain;
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    // The time stamp is made here and passed to AudioUnitRender directly, since the fixture's
    // render would move on to a new sample time with each call.
    AudioTimeStamp time{};
    time.mFlags = kAudioTimeStampSampleTimeValid;
    for (const bool callerBuffers : {true, false}) {
        SCOPED_TRACE(callerBuffers ? "caller's buffers" : "the unit's buffers");
        for (int pull = 0; pull < 2; ++pull) {
            TestBufferList out(2, kFrames, callerBuffers);
            AudioUnitRenderActionFlags flags = 0;
            ASSERT_EQ(AudioUnitRender(gain.unit(), &flags, &time, 0, kFrames, out.get()), noErr);
        }
        time.mSampleTime += kFrames;
    }
    // Four renders at two distinct times, 0 and 256, make two pulls.
    EXPECT_EQ(gain.pulls, 2u);
    // Reset starts over: the same time renders again.
    ASSERT_EQ(AudioUnitReset(gain.unit(), kAudioUnitScope_Global, 0), noErr);
    // The loop left the time at 512, so this returns to 256, the time rendered last. Without the
    // reset it would count as a repeat and not pull.
    time.mSampleTime -= kFrames;
    TestBufferList out(2, kFrames);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(AudioUnitRender(gain.unit(), &flags, &time, 0, kFrames, out.get()), noErr);
    EXPECT_EQ(gain.pulls, 3u);
}

TEST(Render, ASecondRenderAtTheSameTimeAnswersWithTheFirstOutput) {
    STAND_IN_ONLY(StandInReason::kRepeatedRenderAnswered);
    GainUnit gain;
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 2.0f), noErr);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    AudioTimeStamp time{};
    time.mFlags = kAudioTimeStampSampleTimeValid;
    for (const bool callerBuffers : {true, false}) {
        SCOPED_TRACE(callerBuffers ? "caller's buffers" : "the unit's buffers");
        for (int pull = 0; pull < 2; ++pull) {
            TestBufferList out(2, kFrames, callerBuffers);
            AudioUnitRenderActionFlags flags = 0;
            ASSERT_EQ(AudioUnitRender(gain.unit(), &flags, &time, 0, kFrames, out.get()), noErr);
            // Both renders of a pair must give the source times 2. Samples processed a second time
            // in place would come out times 4. The first frame follows the time stamp: 0 in the
            // first pass, 256 in the second.
            expectOutput(*out.get(), kFrames, 2.0f, 0.0f, static_cast<SInt64>(time.mSampleTime));
        }
        time.mSampleTime += kFrames;
    }
}

} // namespace
