#pragma once

#include <gtest/gtest.h>

// The test effect is built on the Audio Unit SDK the build chose (QUAVELLE_AUSDK);
// QUAVELLE_TEST_EFFECT_APPLE_SDK is Apple's version as one number (10400 for 1.4.0), 0 for the
// stand-in. Where the stand-in deliberately does what Apple's SDK does not, because Apple's
// behaviour is a quirk or a fault, the test of it is the stand-in's own: built on Apple's SDK
// (or on a version before the one that does the same) it is skipped, giving its reason, and
// every other test describes both.
#define STAND_IN_ONLY(reason) STAND_IN_AND_APPLE_FROM(StandInReason::kNoAppleVersion, reason)
#define STAND_IN_AND_APPLE_FROM(version, reason)                                                   \
    if (QUAVELLE_TEST_EFFECT_APPLE_SDK != 0 && QUAVELLE_TEST_EFFECT_APPLE_SDK < (version))         \
    GTEST_SKIP() << "the stand-in's own behaviour: " << (reason)

// Why a test is the stand-in's own.
namespace StandInReason {

// No version of Apple's SDK behaves so.
inline constexpr int kNoAppleVersion = 99999999;

inline constexpr const char* kImmediateEventsAtTheirOffset =
    "Apple's SDK applies an immediate scheduled event when it is scheduled, so it changes the "
    "slice from its first frame, and its base element ignores ramped events (a unit implements "
    "them); the stand-in applies each event where it falls";
inline constexpr const char* kEventsOfAnUnprocessedSlice =
    "Apple's SDK drops the events of a slice it does not process";
inline constexpr const char* kFixedEventQueue =
    "Apple's SDK grows its event queue on the render thread, an allocation; the stand-in's queue "
    "is fixed and refuses what does not fit";
inline constexpr const char* kScheduledEventsChecked =
    "Apple's SDK checks only that scheduled values are finite and takes any event";
inline constexpr const char* kDeclaredParametersOnly =
    "Apple's elements without indexed parameters add an unknown parameter set on an "
    "uninitialized unit; the stand-in's have only the parameters the unit declares";
inline constexpr const char* kNamesAreStrings =
    "Apple's SDK keeps any object it is handed as a name and hands it out again as a string";
inline constexpr const char* kNaNSampleRate =
    "Apple's SDK takes a NaN sample rate set through kAudioUnitProperty_SampleRate";
inline constexpr const char* kBoundedMaximumFrames =
    "Apple's SDK takes any maximum frames per slice: 0 makes every render fail and 2^30 makes "
    "Initialize allocate gigabytes";
inline constexpr const char* kMalformedStateRefused =
    "Apple's SDK applies a malformed saved state as far as it can read it, and reads past the end "
    "of data that is cut short";
inline constexpr const char* kBypassResetOnTheRenderThread =
    "Apple's SDK calls Reset on the thread that switches bypass off, racing a render in "
    "progress; the stand-in resets at the next slice, on the render thread";
inline constexpr const char* kRefusedRenderNotified =
    "Apple's SDK 1.3 tells no post-render listener of a refused render, and 1.4 takes in new "
    "listeners only on a render that passes its checks, so a refused first render tells none";
inline constexpr const char* kUnknownParameterInState =
    "Apple's SDK 1.3 refuses a state with a parameter the unit does not have, after applying what "
    "came before it (1.4 skips the parameter)";
inline constexpr const char* kRenderStatusKept =
    "Apple's SDK 1.3 answers -1 for any refusal that its render path throws";
inline constexpr const char* kInPlaceSizeChecked =
    "Apple's SDK 1.3 takes an in-place processing value of any size";
inline constexpr const char* kRepeatedRenderAnswered =
    "Apple's SDK skips a render at a sample time it has rendered too, but an effect that "
    "processes in place then answers with its untouched output buffer, silence";

} // namespace StandInReason
