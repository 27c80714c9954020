/*
 * Puts one Audio Unit through a fixed series of conformance checks and prints a PASS or FAIL line
 * for each. run() passes the check bodies to check(), which takes a returned string as the detail
 * of a PASS and an exception as the reason of a FAIL, so a failed check does not stop the later
 * ones. The bodies open instances from plugin_ and compare renders sample for sample. UnitRenderer
 * serves where a whole signal is rendered in order; ValidationUnit serves where a check picks the
 * sample time, the flags, the input status or the owner of the buffers.
 */
#include "host/Validator.h"

#include "host/CFText.h"
#include "host/CodeText.h"
#include "host/HostError.h"
#include "host/NumberText.h"
#include "host/PluginEditor.h"
#include "host/UnitRenderer.h"
#include "host/ValidationUnit.h"

#include <CoreFoundation/CFRef.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>
#include <system_error>
#include <vector>

namespace Quavelle::Host {

namespace {

using Channels = std::vector<std::vector<float>>;

// The platform's validation tool renders at these rates, in slices up to 4096 frames.
constexpr double kRates[] = {11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
// Powers of two, the default maximum slice, the tool's largest, and odd sizes a host may
// produce at a loop point.
const std::vector<UInt32> kSlices = {1, 64, 512, 1156, 4096, 137, 7};
// Passed to UnitRenderer as the maximum slice for the mixed-size render, so it must be no smaller
// than the largest entry of kSlices.
constexpr UInt32 kLargestSlice = 4096;
// The reference slice size. Most renders with it leave the unit's own maximum frames per slice
// alone, so it has to fit within that maximum.
constexpr UInt32 kPlainSlice = 512;
// The longest crossfade into a bypass that still counts as passing the input.
constexpr double kBypassFadeLimit = 0.05;
// Below this a sample counts as silence: -100 dBFS.
constexpr float kInaudible = 1e-5f;
// A status no unit answers of its own accord, for the input callback to fail with.
constexpr OSStatus kInputFailure = -12345;

// Reports a broken rule by throwing, which check() turns into a FAIL line. The reason is an
// ordinary argument and is built even when the condition holds, so the expressions in it must be
// valid on success as well.
void require(bool condition, const std::string& reason) {
    if (!condition)
        throw HostError(reason);
}

std::string layoutName(int channels) {
    return channels == 1 ? "mono" : "stereo";
}

// The cast drops any fraction, so 44100.0 is printed as "44100 Hz".
std::string rateName(double rate) {
    return std::to_string(static_cast<long>(rate)) + " Hz";
}

// A sine per channel (220 Hz left, 330 Hz right) at half scale: enough to show what an effect
// does to a signal, and the same on every run.
Channels testSignal(int channels, std::size_t frames, double rate) {
    Channels signal(static_cast<std::size_t>(channels), std::vector<float>(frames));
    for (int c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < frames; ++i)
            signal[c][i] =
                static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * (220.0 + 110.0 * c) *
                                                  static_cast<double>(i) / rate));
    return signal;
}

// Renders the whole input, cycling through the slice sizes; checks that each slice pulls its
// input exactly once and never more frames than the slice.
Channels renderSlices(UnitRenderer& renderer, const Channels& input,
                      const std::vector<UInt32>& slices) {
    // The input needs at least one channel, and the first channel's length is used for all of
    // them. The slice list must not be empty, since its size is a divisor below, and a size of 0
    // would keep the loop from advancing.
    const std::size_t channels = input.size();
    const std::size_t total = input[0].size();
    Channels output(channels, std::vector<float>(total));
    UInt32 largestSlice = 0;
    for (UInt32 s : slices)
        largestSlice = std::max(largestSlice, s);
    // One scratch buffer per channel, as long as the largest slice, is reused for each call. The
    // pointers taken from them below stay valid because the vectors are not resized afterwards.
    Channels in(channels, std::vector<float>(largestSlice));
    Channels out(channels, std::vector<float>(largestSlice));
    std::vector<float*> inPointers, outPointers;
    for (std::size_t c = 0; c < channels; ++c) {
        inPointers.push_back(in[c].data());
        outPointers.push_back(out[c].data());
    }
    std::size_t done = 0;
    for (std::size_t n = 0; done < total; ++n) {
        // The last slice is cut to what remains. For 11946 frames in slices of 512, that is 23
        // full slices (11776 frames) and one of 170.
        const auto frames =
            static_cast<UInt32>(std::min<std::size_t>(slices[n % slices.size()], total - done));
        for (std::size_t c = 0; c < channels; ++c)
            std::copy_n(input[c].begin() + static_cast<std::ptrdiff_t>(done), frames,
                        in[c].begin());
        // The renderer's count runs over its whole life, so one slice's pulls are the difference
        // across the call. This keeps the test right when a renderer is used for several signals
        // in a row.
        const std::size_t pullsBefore = renderer.pullCount();
        const OSStatus status = renderer.render(inPointers.data(), outPointers.data(), frames);
        require(status == noErr,
                "a " + std::to_string(frames) + "-frame slice failed: " + statusText(status));
        require(renderer.pullCount() == pullsBefore + 1,
                "a slice pulled its input " + std::to_string(renderer.pullCount() - pullsBefore) +
                    " times");
        for (std::size_t c = 0; c < channels; ++c)
            std::copy_n(out[c].begin(), frames,
                        output[c].begin() + static_cast<std::ptrdiff_t>(done));
        done += frames;
    }
    // largestPull() also covers earlier calls on the same renderer. Reusing a renderer with
    // smaller slices than before could therefore fail here because of an old, larger pull; the
    // callers that reuse one keep to a single size.
    require(renderer.largestPull() <= largestSlice, "the unit pulled more input than a slice");
    return output;
}

// One NaN or infinity in any channel is enough for false. Checks that also compare renders call
// this first, because a NaN is unequal even to itself and would otherwise be reported as a
// difference between two renders.
bool allFinite(const Channels& channels) {
    for (const auto& channel : channels)
        for (float sample : channel)
            if (!std::isfinite(sample))
                return false;
    return true;
}

// The comparison is exact: a sample far below audibility counts as sound, while negative zero
// counts as silence.
bool anyNonZero(const Channels& channels) {
    for (const auto& channel : channels)
        for (float sample : channel)
            if (sample != 0.0f)
                return true;
    return false;
}

// The largest magnitude on any channel, 0 for empty or silent input. std::max keeps its first
// argument when the second is NaN, so a NaN does not show in the result.
float peak(const Channels& channels) {
    float largest = 0.0f;
    for (const auto& channel : channels)
        for (float sample : channel)
            largest = std::max(largest, std::abs(sample));
    return largest;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

// Every parameter at the top of its range: the effect at its most, for the longest tail.
void setAllToMaximum(UnitHandle& unit) {
    for (const auto& p : unit.parameters())
        unit.setParameter(p.id, p.maxValue, p.name);
}

// An event that sets the value at once, `offset` frames into the slice it is scheduled for.
// eventValues is a union, so eventType has to agree with the member filled in. The element stays 0
// from the initialiser.
AudioUnitParameterEvent immediateEvent(AudioUnitParameterID id, UInt32 offset, float value) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.parameter = id;
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate.bufferOffset = offset;
    event.eventValues.immediate.value = value;
    return event;
}

// An event that moves the value from `from` to `to` over `duration` frames, starting at the first
// frame of the slice. The ramp member of the union goes with kParameterEvent_Ramped.
AudioUnitParameterEvent rampEvent(AudioUnitParameterID id, UInt32 duration, float from, float to) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.parameter = id;
    event.eventType = kParameterEvent_Ramped;
    event.eventValues.ramp.startBufferOffset = 0;
    event.eventValues.ramp.durationInFrames = duration;
    event.eventValues.ramp.startValue = from;
    event.eventValues.ramp.endValue = to;
    return event;
}

// The size and writability of a property, or the refusal.
struct PropertyInfo {
    OSStatus status = noErr;
    UInt32 size = 0;
    bool writable = false;
};

// Hands a refusal back in `status` instead of throwing, so a caller can treat a missing property
// as an answer, as tailTime() does. Callers look at `status` before they rely on the other fields,
// or test the size, which starts at 0.
PropertyInfo propertyInfo(const UnitHandle& unit, AudioUnitPropertyID id, AudioUnitScope scope) {
    PropertyInfo info;
    // Core Audio writes a Boolean, which is a different type from bool, so the result goes through
    // a local.
    Boolean writable = false;
    info.status = AudioUnitGetPropertyInfo(unit.get(), id, scope, 0, &info.size, &writable);
    info.writable = writable;
    return info;
}

// A read-only Float64 of the global scope, as latency and tail time are: described as such,
// and a write refused. Returns the value.
Float64 readOnlySeconds(UnitHandle& unit, AudioUnitPropertyID id, const std::string& name) {
    const PropertyInfo info = propertyInfo(unit, id, kAudioUnitScope_Global);
    require(info.status == noErr, "no " + name + " property: " + statusText(info.status));
    require(info.size == sizeof(Float64), name + " of " + std::to_string(info.size) + " bytes");
    require(!info.writable, name + " reported writable");
    const auto value = unit.property<Float64>(id, kAudioUnitScope_Global, "cannot read " + name);
    require(std::isfinite(value) && value >= 0.0, name + " of " + std::to_string(value) + " s");
    // A value that differs from the present one, so that accepting the write would be a real
    // change. The raw call is used because UnitHandle::setProperty throws on a refusal, and here
    // the refusal is what passes.
    const Float64 other = value + 1.0;
    require(AudioUnitSetProperty(unit.get(), id, kAudioUnitScope_Global, 0, &other, sizeof other) !=
                noErr,
            "writing " + name + " accepted");
    return value;
}

AudioStreamBasicDescription streamFormat(UInt32 channels, double rate) {
    AudioStreamBasicDescription format{};
    FillOutASBDForLPCM(format, rate, channels, 32, 32, true, false, true);
    return format;
}

struct FormatCase {
    const char* name;
    AudioStreamBasicDescription input;
    AudioStreamBasicDescription output;
    bool layoutOnly = false; // a supported format, refused only for its channel counts
};

std::vector<FormatCase> refusedFormatCases() {
    // Starts from a supported stereo format and changes the fields that describe the samples.
    // Being non-interleaved, each buffer holds one channel, so a frame is a single 16-bit sample
    // of 2 bytes.
    AudioStreamBasicDescription integer = streamFormat(2, 44100.0);
    integer.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked |
                           kAudioFormatFlagIsNonInterleaved;
    integer.mBytesPerPacket = integer.mBytesPerFrame = 2;
    integer.mBitsPerChannel = 16;
    // Interleaved, both channels share one buffer, so a frame holds two 4-byte floats, 8 bytes.
    // The flags have to lose the non-interleaved bit together with this change of sizes.
    AudioStreamBasicDescription interleaved = streamFormat(2, 44100.0);
    interleaved.mFormatFlags = kAudioFormatFlagsNativeFloatPacked;
    interleaved.mBytesPerPacket = interleaved.mBytesPerFrame = 8;
    // The entries ending in `true` use the supported sample format and differ only in channel
    // counts; refusedFormats() leaves them out when the unit publishes that layout. The others are
    // expected to be refused by any unit tested here.
    return {
        {"16-bit integer samples", integer, integer},
        {"interleaved stereo", interleaved, interleaved},
        {"3 channels", streamFormat(3, 44100.0), streamFormat(3, 44100.0), true},
        {"1 in / 2 out", streamFormat(1, 44100.0), streamFormat(2, 44100.0), true},
        {"2 in / 1 out", streamFormat(2, 44100.0), streamFormat(1, 44100.0), true},
        {"0 Hz", streamFormat(2, 0.0), streamFormat(2, 0.0)},
        {"NaN Hz", streamFormat(2, std::nan("")), streamFormat(2, std::nan(""))},
    };
}

// Sets both buses' formats and initialises; the first refusal, or nothing when all succeed.
std::optional<std::string> firstRefusal(UnitHandle& unit, const AudioStreamBasicDescription& in,
                                        const AudioStreamBasicDescription& out) {
    // The raw calls return the status, since for some callers a refusal is the expected result.
    // The order matters for mixed layouts: each bus may accept its own format, and the combination
    // of the two is then judged by Initialize.
    OSStatus status = AudioUnitSetProperty(unit.get(), kAudioUnitProperty_StreamFormat,
                                           kAudioUnitScope_Input, 0, &in, sizeof in);
    if (status != noErr)
        return "input format refused: " + statusText(status);
    status = AudioUnitSetProperty(unit.get(), kAudioUnitProperty_StreamFormat,
                                  kAudioUnitScope_Output, 0, &out, sizeof out);
    if (status != noErr)
        return "output format refused: " + statusText(status);
    status = AudioUnitInitialize(unit.get());
    if (status != noErr)
        return "Initialize refused: " + statusText(status);
    // Leaves the unit uninitialised again, though with the new formats still set. Callers that try
    // several formats open a fresh unit for each.
    AudioUnitUninitialize(unit.get());
    return std::nullopt;
}

// The channel layouts the unit publishes; none published means any count, the same on both
// sides.
std::vector<AUChannelInfo> publishedChannels(const PluginHost& plugin) {
    // Opens an instance of its own, so the query does not depend on formats another check has set.
    // The early return covers a missing property and also one too small to hold a single entry.
    UnitHandle unit = plugin.open();
    UInt32 size = 0;
    Boolean writable = false;
    if (AudioUnitGetPropertyInfo(unit.get(), kAudioUnitProperty_SupportedNumChannels,
                                 kAudioUnitScope_Global, 0, &size, &writable) != noErr ||
        size < sizeof(AUChannelInfo))
        return {{-1, -1}};
    // The division drops a trailing part that is not a whole entry. Reading the property writes
    // the size actually delivered back into `size`, and the resize below cuts the list to that, so
    // no entry left at zero is taken for a published layout.
    std::vector<AUChannelInfo> configs(size / sizeof(AUChannelInfo));
    UnitHandle::check(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_SupportedNumChannels,
                                           kAudioUnitScope_Global, 0, configs.data(), &size),
                      "cannot read the channel configurations");
    configs.resize(size / sizeof(AUChannelInfo));
    return configs;
}

// (-1, -1): any count, the same on both sides; another negative count: any count on that side.
bool matches(const AUChannelInfo& config, UInt32 in, UInt32 out) {
    // The pair (-1, -1) has to be tested first, because the per-side test below would let any two
    // counts through. It accepts 2 in / 2 out but not 1 in / 2 out, whereas (-1, -2) accepts both,
    // and (1, 2) accepts only 1 in / 2 out.
    if (config.inChannels == -1 && config.outChannels == -1)
        return in == out;
    const bool inMatches = config.inChannels < 0 || UInt32(config.inChannels) == in;
    const bool outMatches = config.outChannels < 0 || UInt32(config.outChannels) == out;
    return inMatches && outMatches;
}

// A value inside the range that differs from the default, so a restore is visible.
float distinctValue(const ParameterDescription& p) {
    // With a range of 0 to 1 and a default of 0.5 the result is 0.25; with a default of 0.25 it is
    // the maximum, 1. The result depends only on the description, so checks call this again later
    // to get the expected value. A range of a single value gives that value, default or not.
    const float quarter = p.minValue + 0.25f * (p.maxValue - p.minValue);
    return quarter != p.defaultValue ? quarter : p.maxValue;
}

// The Create function returns a reference the caller owns; adopting it lets the CFRef release it
// without a further retain.
CFRef<CFStringRef> cfString(const char* text) {
    return CFRef<CFStringRef>(
        CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8), kCFAdopt);
}

// Reads the unit's saved state and insists on a dictionary. `state` releases its reference when
// the function ends, so the returned CFRef retains one of its own.
CFRef<CFDictionaryRef> classInfo(UnitHandle& unit) {
    CFRef<CFPropertyListRef> state;
    UInt32 size = sizeof(CFPropertyListRef);
    UnitHandle::check(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ClassInfo,
                                           kAudioUnitScope_Global, 0, state.receive(), &size),
                      "cannot read the state");
    require(state && CFGetTypeID(state.get()) == CFDictionaryGetTypeID(),
            "the state is not a dictionary");
    return CFRef<CFDictionaryRef>(static_cast<CFDictionaryRef>(state.get()), kCFRetain);
}

// The property's value is the reference itself, so the address and the size of the pointer are
// passed, not those of the object. The status is returned because one check needs acceptance and
// another needs refusal.
OSStatus restore(UnitHandle& unit, CFPropertyListRef state) {
    return AudioUnitSetProperty(unit.get(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                &state, sizeof state);
}

// The values come in the order of the list passed in, not of the unit's own list. Two results can
// be compared directly as long as both were read with the same list.
std::vector<float> parameterValues(const UnitHandle& unit,
                                   const std::vector<ParameterDescription>& parameters) {
    std::vector<float> values;
    for (const auto& p : parameters)
        values.push_back(unit.parameter(p.id));
    return values;
}

std::string milliseconds(std::chrono::steady_clock::duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms",
                  std::chrono::duration<double, std::milli>(d).count());
    return text;
}

} // namespace

Validator::Validator(const PluginHost& plugin, std::FILE* report)
    : plugin_(plugin), report_(report) {}

// Runs the checks in the order of the report and returns how many failed, 0 when all passed. The
// calls not wrapped in check() issue a line per case themselves, because their cases depend on
// tables or on what the unit publishes.
int Validator::run() {
    check("open and close", [&] { return openAndClose(); });
    check("default format", [&] { return defaultFormat(); });
    refusedFormats();
    channelConfigurations();
    parameters();
    check("out-of-range values stored unclamped", [&] { return outOfRangeValues(); });
    check("non-finite values refused", [&] { return nonFiniteValues(); });
    check("values survive reset and re-initialize", [&] { return valuesSurviveReset(); });
    renders();
    check("scheduled immediate events", [&] { return scheduledImmediate(); });
    check("scheduled ramps", [&] { return scheduledRamps(); });
    check("input from a connected unit", [&] { return connectedInput(); });
    check("buffers supplied by the unit", [&] { return unitBuffers(); });
    check("input error passed on", [&] { return inputError(); });
    check("silent input, sounding tail", [&] { return silentInput(); });
    check("second render at the same time", [&] { return repeatedRender(); });
    check("channel matrix 1-1 to 8-8", [&] { return channelMatrix(); });
    check("sample rate property", [&] { return sampleRateProperty(); });
    check("latency", [&] { return latencyProperty(); });
    check("tail time", [&] { return tailTime(); });
    check("last render error", [&] { return lastErrorProperty(); });
    check("bus counts", [&] { return busCounts(); });
    check("repeated open, initialize and close", [&] { return repeatedLifecycle(); });
    check("too many frames refused", [&] { return tooManyFrames(); });
    check("bypass", [&] { return bypass(); });
    check("reset", [&] { return reset(); });
    check("state save and restore", [&] { return stateSaveAndRestore(); });
    check("malformed and foreign state refused", [&] { return refusedStates(); });
    check("Cocoa view", [&] { return cocoaView(); });
    check("view class", [&] { return viewClass(); });
    return failures_;
}

// Any std::exception from the body counts as one failure, with its message as the reason. An empty
// detail leaves out the colon after the name.
void Validator::check(const std::string& name, const std::function<std::string()>& body) {
    ++checks_;
    try {
        const std::string detail = body();
        std::fprintf(report_, "PASS %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ",
                     detail.c_str());
    } catch (const std::exception& error) {
        ++failures_;
        std::fprintf(report_, "FAIL %s: %s\n", name.c_str(), error.what());
    }
    // Each line is written out at once, so the report is complete up to the last finished check
    // even if the plug-in brings the process down in the next one.
    std::fflush(report_);
}

std::string Validator::openAndClose() {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    // The optional lets the instance be destroyed at a chosen point, so that closing can be timed.
    // This check runs first in run(); placed later, its "first open" would be timed after other
    // checks had already opened instances.
    std::optional<UnitHandle> unit(plugin_.open());
    const auto cold = Clock::now() - start;
    start = Clock::now();
    unit->initialize();
    const auto initialize = Clock::now() - start;
    start = Clock::now();
    // Destroys the handle, which uninitialises and disposes of the unit; both are part of the
    // close time.
    unit.reset();
    const auto close = Clock::now() - start;
    start = Clock::now();
    // Opened again in the same process, to show what an open costs once the first has been done.
    // This instance is closed on return, outside the measured times.
    unit.emplace(plugin_.open());
    const auto warm = Clock::now() - start;
    return "first open " + milliseconds(cold) + ", first initialize " + milliseconds(initialize) +
           ", close " + milliseconds(close) + ", second open " + milliseconds(warm);
}

std::string Validator::defaultFormat() {
    UnitHandle unit = plugin_.open();
    std::string detail;
    for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        const auto format = unit.property<AudioStreamBasicDescription>(
            kAudioUnitProperty_StreamFormat, scope, "cannot read the default format");
        // With one channel there is nothing to interleave, so a mono format passes whether or not
        // the flag is set.
        const bool nonInterleaved = (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) ||
                                    format.mChannelsPerFrame == 1;
        require(format.mFormatID == kAudioFormatLinearPCM &&
                    (format.mFormatFlags & kAudioFormatFlagIsFloat) &&
                    format.mBitsPerChannel == 32 && nonInterleaved,
                "the default format is not 32-bit float non-interleaved linear PCM");
        require(format.mSampleRate > 0.0, "the default sample rate is not positive");
        require(format.mChannelsPerFrame >= 1, "the default format has no channels");
        // Overwritten on each pass, so the report shows the output bus, which comes last.
        detail = rateName(format.mSampleRate) + ", " + std::to_string(format.mChannelsPerFrame) +
                 " channels, 32-bit float non-interleaved";
    }
    // No format has been set on this instance, so this proves that the defaults can be used as
    // they are.
    unit.initialize();
    return detail + "; initializes";
}

void Validator::refusedFormats() {
    const std::vector<AUChannelInfo> published = publishedChannels(plugin_);
    for (const FormatCase& c : refusedFormatCases()) {
        // A layout the unit publishes is one it must accept, not refuse.
        if (c.layoutOnly &&
            std::any_of(published.begin(), published.end(), [&](const AUChannelInfo& config) {
                // A unit that publishes (-1, -1) takes 3 in / 3 out, so the "3 channels" case is
                // skipped for it, while "1 in / 2 out" is still expected to be refused.
                return matches(config, c.input.mChannelsPerFrame, c.output.mChannelsPerFrame);
            }))
            continue;
        // Each case has its own instance, so a format accepted in one cannot carry over into the
        // next. The check passes on a refusal and reports which step refused and with what status.
        check(std::string("refused format: ") + c.name, [&] {
            UnitHandle unit = plugin_.open();
            const auto refusal = firstRefusal(unit, c.input, c.output);
            require(refusal.has_value(), "accepted");
            return *refusal;
        });
    }
}

void Validator::channelConfigurations() {
    std::vector<std::pair<UInt32, UInt32>> layouts;
    for (const AUChannelInfo& config : publishedChannels(plugin_)) {
        // Tries the four mono and stereo combinations against each entry: (-1, -1) yields 1-1 and
        // 2-2, (-1, -2) yields all four. The search keeps a combination that several entries allow
        // from being checked twice.
        for (const UInt32 in : {1u, 2u})
            for (const UInt32 out : {1u, 2u})
                if (matches(config, in, out) &&
                    std::find(layouts.begin(), layouts.end(), std::pair{in, out}) == layouts.end())
                    layouts.emplace_back(in, out);
        if (config.inChannels > 2 || config.outChannels > 2)
            layouts.emplace_back(UInt32(config.inChannels), UInt32(config.outChannels));
    }
    for (const auto& [in, out] : layouts) {
        // The captures give the lambda ordinary variables named like the structured bindings,
        // which not every compiler lets a lambda capture directly.
        check("channel configuration " + std::to_string(in) + " in / " + std::to_string(out) +
                  " out",
              [&, in = in, out = out] {
                  UnitHandle unit = plugin_.open();
                  const auto refusal =
                      firstRefusal(unit, streamFormat(in, 44100.0), streamFormat(out, 44100.0));
                  // value_or is needed because the message is built on success too, when there is
                  // no refusal to read.
                  require(!refusal, "published but " + refusal.value_or(""));
                  return std::string("initializes");
              });
    }
}

void Validator::parameters() {
    // One instance and one list serve all the checks in this method. The list is filled inside the
    // first check; if reading it throws, it stays empty and the loop over parameters runs no
    // checks.
    UnitHandle unit = plugin_.open();
    std::vector<ParameterDescription> list;
    check("parameter list", [&] {
        list = unit.parameters();
        require(!list.empty(), "no parameters");
        std::string ids;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Compares each ID with those before it, which finds any duplicate pair once. The list
            // is already assigned by then, so the per-parameter checks run even when a duplicate
            // fails this one.
            for (std::size_t j = 0; j < i; ++j)
                require(list[i].id != list[j].id, "ID " + std::to_string(list[i].id) + " twice");
            ids += (ids.empty() ? "" : " ") + std::to_string(list[i].id);
        }
        return std::to_string(list.size()) + " parameters, IDs " + ids;
    });
    for (const ParameterDescription& p : list) {
        check("parameter " + std::to_string(p.id) + " " + p.name, [&] {
            require(!p.name.empty(), "no name");
            require((p.flags & kAudioUnitParameterFlag_IsReadable) &&
                        (p.flags & kAudioUnitParameterFlag_IsWritable),
                    "not flagged readable and writable");
            require(p.minValue <= p.defaultValue && p.defaultValue <= p.maxValue,
                    "default outside its range");
            // Has to come before the writes below, since it is about the value the instance was
            // opened with. The comparison is exact, as it is for the values read back.
            require(unit.parameter(p.id) == p.defaultValue, "a new instance does not hold the "
                                                            "default");
            // The default comes last, so a check that passes leaves the shared instance as it
            // found it for the parameters that follow.
            for (const float value : {p.minValue, p.maxValue, p.defaultValue}) {
                unit.setParameter(p.id, value, "setting " + numberText(value));
                require(unit.parameter(p.id) == value,
                        numberText(value) + " read back as " + numberText(unit.parameter(p.id)));
            }
            return parameterUnitText(p.unit) + ", " + numberText(p.minValue) + " to " +
                   numberText(p.maxValue) + ", default " + numberText(p.defaultValue) +
                   "; min, max and default read back";
        });
    }
    check("parameter info outside the list refused", [&] {
        // One above the largest ID in the list: IDs 0, 1 and 5 give 6. An empty list gives 0.
        AudioUnitParameterID unknown = 0;
        for (const auto& p : list)
            unknown = std::max(unknown, p.id + 1);
        AudioUnitParameterInfo info{};
        UInt32 size = sizeof info;
        const OSStatus status = AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ParameterInfo,
                                                     kAudioUnitScope_Global, unknown, &info, &size);
        require(status != noErr, "ID " + std::to_string(unknown) + " described");
        // A unit that answers after all hands over a name to release.
        const CFRef<CFStringRef> name(
            (info.flags & kAudioUnitParameterFlag_CFNameRelease) ? info.cfNameString : nullptr,
            kCFAdopt);
        return "ID " + std::to_string(unknown) + ": " + statusText(status);
    });
}

std::string Validator::outOfRangeValues() {
    UnitHandle unit = plugin_.open();
    const auto list = unit.parameters();
    for (const auto& p : list) {
        // For a range of 0 to 1 the values tried are 2 and -1. They must read back unchanged, so a
        // unit that limits what it stores fails here, even if it refuses nothing.
        const float span = p.maxValue - p.minValue;
        for (const float value : {p.maxValue + span, p.minValue - span}) {
            unit.setParameter(p.id, value, p.name + " " + numberText(value));
            require(unit.parameter(p.id) == value, p.name + " " + numberText(value) +
                                                       " read back as " +
                                                       numberText(unit.parameter(p.id)));
        }
    }
    return "a span beyond each end, stored as given, for " + std::to_string(list.size()) +
           " parameters";
}

std::string Validator::nonFiniteValues() {
    UnitHandle unit = plugin_.open();
    const auto list = unit.parameters();
    for (const auto& p : list) {
        for (const float value :
             {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
            // The raw call returns the status, whereas UnitHandle::setParameter would throw on the
            // refusal that this check wants to see.
            const OSStatus status =
                AudioUnitSetParameter(unit.get(), p.id, kAudioUnitScope_Global, 0, value, 0);
            require(status != noErr, p.name + " accepted " + numberText(value));
            // The instance is new, so an untouched parameter still holds its default. A stored NaN
            // would be caught as well, because it compares unequal to any default.
            require(unit.parameter(p.id) == p.defaultValue,
                    p.name + " changed by a refused " + numberText(value));
        }
    }
    return "NaN and infinity refused, values unchanged";
}

std::string Validator::valuesSurviveReset() {
    UnitHandle unit = plugin_.open();
    // Sets the stream formats and the callback, which requires a unit that is not yet initialised.
    // A maximum slice of 0 never exceeds the unit's own, so that stays as it is.
    UnitRenderer renderer(unit, 2, 44100.0, 0);
    unit.initialize();
    const auto list = unit.parameters();
    for (const auto& p : list)
        unit.setParameter(p.id, distinctValue(p), p.name);
    UnitHandle::check(AudioUnitReset(unit.get(), kAudioUnitScope_Global, 0), "Reset");
    // Reset keeps the unit initialised, while this pair takes it through a full teardown and
    // set-up. The values are read only after both, so losing them at either step fails the check.
    unit.uninitialize();
    unit.initialize();
    for (const auto& p : list)
        require(unit.parameter(p.id) == distinctValue(p), p.name + " changed");
    return "Reset, Uninitialize and Initialize keep every value";
}

void Validator::renders() {
    std::string slices;
    std::size_t cycle = 0;
    for (UInt32 s : kSlices) {
        slices += (slices.empty() ? "" : ", ") + std::to_string(s);
        // The sum of the sizes is the number of frames in one pass through kSlices: 1 + 64 + 512 +
        // 1156 + 4096 + 137 + 7 = 5973.
        cycle += s;
    }
    for (const double rate : kRates) {
        for (const int channels : {1, 2}) {
            check("render " + rateName(rate) + " " + layoutName(channels), [&] {
                // Two passes through the sizes, 11946 frames, so each size occurs twice and at a
                // different position in the signal.
                const Channels input = testSignal(channels, 2 * cycle, rate);
                UnitHandle sliced = plugin_.open();
                // Raises the unit's maximum to 4096 where it is lower, which has to happen before
                // initialize(); otherwise the largest slice in the list could be refused.
                UnitRenderer slicedRenderer(sliced, channels, rate, kLargestSlice);
                sliced.initialize();
                const Channels output = renderSlices(slicedRenderer, input, kSlices);
                require(allFinite(output), "the output is not finite");
                require(anyNonZero(output), "the output is silent");

                // A second, new instance renders the same input at its own maximum slice and in
                // equal slices. The outputs must match exactly, so anything computed once per
                // slice, such as a parameter smoothed in steps, would show as a difference.
                UnitHandle plain = plugin_.open();
                UnitRenderer plainRenderer(plain, channels, rate, 0);
                plain.initialize();
                require(renderSlices(plainRenderer, input, {kPlainSlice}) == output,
                        "the result depends on the slice sizes");
                return "slices of " + slices + " frames; the same result as " +
                       std::to_string(kPlainSlice) + "-frame slices";
            });
        }
    }
}

std::string Validator::scheduledImmediate() {
    const Channels input = testSignal(2, 2 * kPlainSlice, 44100.0);
    ValidationUnit v(plugin_, 2, 44100.0, input);
    v.unit().initialize();
    const auto list = v.unit().parameters();
    // A plain slice first, so that the events land in a unit already running. The time therefore
    // starts at 512 for the events.
    require(v.render(0, kPlainSlice).status == noErr, "the first slice failed");
    double time = kPlainSlice;
    for (const auto& p : list) {
        // The event falls on frame 256 of 512. Events are scheduled before the render call they
        // belong to, with offsets counted from the start of that slice.
        const AudioUnitParameterEvent event =
            immediateEvent(p.id, kPlainSlice / 2, distinctValue(p));
        UnitHandle::check(AudioUnitScheduleParameters(v.unit().get(), &event, 1),
                          "scheduling " + p.name);
        const auto slice = v.render(time, kPlainSlice);
        // The time moves on by one slice per parameter. The signal lasts two slices; after that
        // the callback supplies silence, which is enough here because the check is about the
        // status, finite output and the value held.
        time += kPlainSlice;
        require(slice.status == noErr,
                "a slice with an event for " + p.name + " failed: " + statusText(slice.status));
        require(allFinite(slice.output), "the output is not finite");
        // The value is read after the slice has ended: an event must change the parameter itself,
        // not just the audio of the slice it fell in.
        require(v.unit().parameter(p.id) == distinctValue(p),
                p.name + " reads " + numberText(v.unit().parameter(p.id)) + " after its event");
    }
    return "an event mid-slice for each of " + std::to_string(list.size()) +
           " parameters, rendered and held";
}

std::string Validator::scheduledRamps() {
    const Channels input = testSignal(2, 2 * kPlainSlice, 44100.0);
    ValidationUnit v(plugin_, 2, 44100.0, input);
    v.unit().initialize();
    const auto list = v.unit().parameters();
    double time = 0;
    for (const auto& p : list) {
        // From the minimum to the maximum over the slice's first half.
        const AudioUnitParameterEvent event =
            rampEvent(p.id, kPlainSlice / 2, p.minValue, p.maxValue);
        // One ramp is scheduled per slice, for one parameter at a time, so a failure can be put
        // down to the parameter named in the message.
        UnitHandle::check(AudioUnitScheduleParameters(v.unit().get(), &event, 1),
                          "scheduling a ramp of " + p.name);
        const auto slice = v.render(time, kPlainSlice);
        time += kPlainSlice;
        require(slice.status == noErr,
                "a slice with a ramp of " + p.name + " failed: " + statusText(slice.status));
        require(allFinite(slice.output), "the output is not finite");
        // The ramp ends after 256 frames and the slice goes on for 256 more, so by now the
        // parameter must hold the end value exactly. Parameters already tested stay at their
        // maximum while the later ones are ramped.
        require(v.unit().parameter(p.id) == p.maxValue,
                p.name + " reads " + numberText(v.unit().parameter(p.id)) + " after a ramp to " +
                    numberText(p.maxValue));
    }
    return "a ramp over half a slice for each of " + std::to_string(list.size()) +
           " parameters, ending at its value";
}

std::string Validator::connectedInput() {
    constexpr int kSlicesRendered = 8;
    const Channels input = testSignal(2, kSlicesRendered * kPlainSlice, 44100.0);
    // The plug-in itself, bypassed, passes the signal on to the one under test.
    ValidationUnit upstream(plugin_, 2, 44100.0, input);
    // Set before the unit is initialised, because the comparison starts with the very first slice:
    // a crossfade into the bypass there would make the two outputs differ.
    upstream.unit().setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, UInt32(1),
                                "bypass on");
    // Declared after `upstream` and so destroyed before it, which keeps the source of the
    // connection open for as long as this unit exists.
    ValidationUnit connected(plugin_, 2, 44100.0, input);
    connected.connectTo(upstream);
    ValidationUnit fed(plugin_, 2, 44100.0, input);
    for (ValidationUnit* v : {&upstream, &connected, &fed})
        v->unit().initialize();
    for (int n = 0; n < kSlicesRendered; ++n) {
        const double time = double(n) * kPlainSlice;
        // Nothing renders `upstream` directly; it is driven through the connection alone. `fed`
        // has the same signal through its callback and serves as the reference.
        const auto fromConnection = connected.render(time, kPlainSlice);
        require(fromConnection.status == noErr,
                "a connected slice failed: " + statusText(fromConnection.status));
        require(fromConnection.output == fed.render(time, kPlainSlice).output,
                "the output differs from the same input through the callback");
    }
    // Counts the callback of the upstream unit: eight slices must cause exactly eight pulls. More
    // would mean that its input was fetched twice for one slice, fewer that a slice was not asked
    // for.
    require(upstream.pulls() == kSlicesRendered,
            "the upstream unit was pulled " + std::to_string(upstream.pulls()) + " times for " +
                std::to_string(kSlicesRendered) + " slices");
    return std::to_string(kSlicesRendered) +
           " slices pulled from another instance, the same as through the callback";
}

std::string Validator::unitBuffers() {
    constexpr int kSlicesRendered = 8;
    const Channels input = testSignal(2, kSlicesRendered * kPlainSlice, 44100.0);
    // Two instances with the same input, so that the only difference between the renders is who
    // owns the output buffers. Rendering both ways on one instance would advance its state twice.
    ValidationUnit own(plugin_, 2, 44100.0, input);
    ValidationUnit given(plugin_, 2, 44100.0, input);
    own.unit().initialize();
    given.unit().initialize();
    for (int n = 0; n < kSlicesRendered; ++n) {
        const double time = double(n) * kPlainSlice;
        // `false` passes null data pointers, which the unit must replace with its own. render()
        // copies the samples out of them before it returns, so the later comparison does not
        // depend on how long those buffers stay valid.
        const auto slice = own.render(time, kPlainSlice, false);
        require(slice.status == noErr, "a slice failed: " + statusText(slice.status));
        require(slice.unitBuffers, "no buffers came back");
        require(slice.output == given.render(time, kPlainSlice).output,
                "the output differs from a render into the host's buffers");
    }
    return "null data pointers filled in with the unit's buffers, holding what the host's would";
}

std::string Validator::inputError() {
    const Channels input = testSignal(2, kPlainSlice, 44100.0);
    ValidationUnit v(plugin_, 2, 44100.0, input);
    v.unit().initialize();
    // Set before the only render, so the first pull already fails. The status is one that a unit
    // would not produce itself, which shows that the one coming back is the callback's.
    v.setInputStatus(kInputFailure);
    const auto slice = v.render(0, kPlainSlice);
    require(slice.status == kInputFailure, "render answered " + statusText(slice.status) +
                                               " to the callback's " + statusText(kInputFailure));
    // Read once into a variable, because lastErrorProperty() expects a unit to clear this value
    // when it is read; a second read for the message would no longer show it.
    const auto last = v.unit().property<OSStatus>(kAudioUnitProperty_LastRenderError,
                                                  kAudioUnitScope_Global, "LastRenderError");
    require(last == kInputFailure, "the last render error is " + statusText(last));
    return "the callback's " + statusText(kInputFailure) +
           " came out of render and as the last error";
}

std::string Validator::silentInput() {
    const double rate = 44100.0;
    const Channels input = testSignal(2, 8 * kPlainSlice, rate);
    ValidationUnit v(plugin_, 2, rate, input);
    // At full settings the effect has the most to sound after its input, which is the case this
    // check is about.
    setAllToMaximum(v.unit());
    v.unit().initialize();
    double time = 0;
    // Eight slices use up the signal: times 0 to 3584, leaving `time` at 4096, its end. From there
    // the callback finds no more samples and fills in zeros, which makes the flag set below true.
    for (; time < double(input[0].size()); time += kPlainSlice)
        require(v.render(time, kPlainSlice).status == noErr, "a slice failed");
    // From here the callback delivers silence and says so.
    v.setInputFlags(kAudioUnitRenderAction_OutputIsSilence);
    int sounding = 0;
    // Sixteen slices are 8192 frames, about 0.19 s at 44100 Hz.
    for (int n = 0; n < 16; ++n, time += kPlainSlice) {
        const auto slice = v.render(time, kPlainSlice);
        require(slice.status == noErr, "a slice failed: " + statusText(slice.status));
        const bool flagged = (slice.flags & kAudioUnitRenderAction_OutputIsSilence) != 0;
        // Only a sounding slice that carries the flag is an error, since a host may then discard
        // audible output. A silent slice may be flagged or not, and an effect without any tail
        // passes with a count of 0.
        if (anyNonZero(slice.output)) {
            require(!flagged, "output peaking at " + numberText(peak(slice.output)) +
                                  " is flagged as silence");
            ++sounding;
        }
    }
    return std::to_string(sounding) +
           " slices after the input fell silent still sound, and are not flagged as silence";
}

std::string Validator::repeatedRender() {
    const Channels input = testSignal(2, 4 * kPlainSlice, 44100.0);
    ValidationUnit v(plugin_, 2, 44100.0, input);
    v.unit().initialize();
    double time = 0;
    // One round for each kind of buffer, each with its own sample time. The second render of a
    // round must repeat the first, although the effect has already moved on past that slice.
    for (const bool callerBuffers : {true, false}) {
        const std::string whose = callerBuffers ? "the host's buffers" : "the unit's buffers";
        const auto first = v.render(time, kPlainSlice, callerBuffers);
        const auto second = v.render(time, kPlainSlice, callerBuffers);
        require(first.status == noErr && second.status == noErr, "a slice failed");
        // Slice holds copies of the samples, so the first output is intact even if the unit used
        // the same buffer for both renders.
        require(second.output == first.output,
                "the second render at one time into " + whose + " gave other audio");
        time += kPlainSlice;
    }
    // Four renders at the times 0 and 512 may pull only twice. A third pull would mean that a
    // repeated time was processed again instead of being answered from the stored output.
    require(v.pulls() == 2,
            "the input was pulled " + std::to_string(v.pulls()) + " times for two sample times");
    return "answered with the first render's output, into the host's buffers and the unit's, "
           "without pulling the input again";
}

std::string Validator::channelMatrix() {
    const std::vector<AUChannelInfo> published = publishedChannels(plugin_);
    std::string accepted;
    int refused = 0;
    for (UInt32 in = 1; in <= 8; ++in) {
        for (UInt32 out = 1; out <= 8; ++out) {
            // A new instance for each of the 64 combinations, so that formats set for one cannot
            // influence whether the next is accepted.
            UnitHandle unit = plugin_.open();
            const bool initializes =
                !firstRefusal(unit, streamFormat(in, 44100.0), streamFormat(out, 44100.0));
            const bool supported =
                std::any_of(published.begin(), published.end(),
                            [&](const AUChannelInfo& config) { return matches(config, in, out); });
            const std::string layout = std::to_string(in) + "-" + std::to_string(out);
            // Tests both directions: a published layout must initialise and an unpublished one
            // must not. A unit that publishes (-1, -1) has to accept the 8 equal pairs and refuse
            // the other 56.
            require(initializes == supported, layout + (supported ? " is published but refused"
                                                                  : " initializes unpublished"));
            if (initializes)
                accepted += (accepted.empty() ? "" : ", ") + layout;
            else
                ++refused;
        }
    }
    return "initializes " + accepted + "; refuses the other " + std::to_string(refused);
}

std::string Validator::sampleRateProperty() {
    UnitHandle unit = plugin_.open();
    for (const AudioUnitScope scope :
         {kAudioUnitScope_Global, kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        // The property must be present, of the right size and writable in all three scopes while
        // the unit is uninitialised; once it is initialised, the output's must no longer be
        // writable.
        const PropertyInfo info = propertyInfo(unit, kAudioUnitProperty_SampleRate, scope);
        require(info.status == noErr && info.size == sizeof(Float64) && info.writable,
                "the sample rate is not a writable Float64 in scope " + std::to_string(scope));
    }
    const Float64 rate = 96000.0;
    unit.setProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, rate,
                     "setting the output's rate");
    // The rate was set through the sample rate property and is read back through the stream
    // format, which shows that the two describe the same thing. The global scope is read
    // separately, as it must follow the output.
    const auto output = unit.property<AudioStreamBasicDescription>(
        kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, "the output format");
    const auto global = unit.property<Float64>(kAudioUnitProperty_SampleRate,
                                               kAudioUnitScope_Global, "the global rate");
    require(output.mSampleRate == rate, "the output format did not take the rate");
    require(global == rate, "the global scope's rate is not the output's");
    // Brings the input to the output's rate, so the unit is initialised with both buses at 96000
    // Hz.
    unit.setProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Input, rate,
                     "setting the input's rate");
    unit.initialize();
    const PropertyInfo initialized =
        propertyInfo(unit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output);
    require(!initialized.writable, "writable while initialized");
    // Differs from the 96000 Hz in force, so the write asks for a real change and its refusal
    // means something.
    const Float64 other = 44100.0;
    require(AudioUnitSetProperty(unit.get(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Output,
                                 0, &other, sizeof other) != noErr,
            "another rate accepted while initialized");
    return "global, input and output; the global scope's is the output's; fixed while "
           "initialized";
}

std::string Validator::latencyProperty() {
    UnitHandle unit = plugin_.open();
    return secondsText(readOnlySeconds(unit, kAudioUnitProperty_Latency, "latency")) +
           ", read-only";
}

// A unit whose output goes on sounding after its input must report for how long; one that
// reports nothing must fall silent with its input (after its latency).
std::string Validator::tailTime() {
    const double rate = 44100.0;
    UnitHandle probe = plugin_.open();
    // Only the presence of the property is asked for here. Leaving it out is allowed; the tail
    // then counts as 0, and the output has to stop sounding with the input, apart from the
    // latency.
    const bool reported =
        propertyInfo(probe, kAudioUnitProperty_TailTime, kAudioUnitScope_Global).status == noErr;
    const Float64 tail =
        reported ? readOnlySeconds(probe, kAudioUnitProperty_TailTime, "tail time") : 0.0;
    const auto latency =
        probe.property<Float64>(kAudioUnitProperty_Latency, kAudioUnitScope_Global, "latency");

    // Half a second of signal with every parameter at its maximum, then silence: the output
    // must fall below -100 dBFS within the tail.
    const Channels input = testSignal(2, static_cast<std::size_t>(rate / 2), rate);
    // A second instance does the rendering, so the writes tried on `probe` cannot affect it.
    ValidationUnit v(plugin_, 2, rate, input);
    setAllToMaximum(v.unit());
    v.unit().initialize();
    // The first frame after the signal, 22050 at this rate. From there the callback delivers
    // silence.
    const double end = double(input[0].size());
    double lastAudible = 0;
    // Goes on for a second past the end of the permitted tail. Stopping at the limit itself would
    // leave nothing to measure beyond it, and a tail that is too long could not be told from one
    // that just fits.
    for (double time = 0; time < end + (latency + tail + 1.0) * rate; time += kPlainSlice) {
        const auto slice = v.render(time, kPlainSlice);
        require(slice.status == noErr, "a slice failed: " + statusText(slice.status));
        // Records the end of the last audible sample, not its start. If that sample is frame
        // 22049, the last of the input, lastAudible becomes 22050 and the ringing is exactly 0.
        for (const auto& channel : slice.output)
            for (std::size_t i = 0; i < channel.size(); ++i)
                if (std::abs(channel[i]) >= kInaudible)
                    lastAudible = std::max(lastAudible, time + double(i) + 1);
    }
    // Turns frames into seconds: an output audible up to frame 26460 rings for 4410 frames, or 0.1
    // s. The max covers an effect that falls silent before its input ends.
    const double ringing = std::max(0.0, lastAudible - end) / rate;
    require(ringing <= latency + tail,
            "the output still sounds " + secondsText(ringing) + " after the input, " +
                (reported ? "beyond the tail of " + secondsText(tail) : "but no tail is reported"));
    return (reported ? secondsText(tail) + ", read-only" : std::string("none reported")) +
           "; at its parameters' maxima the output sounds " + secondsText(ringing) +
           " after the input";
}

std::string Validator::lastErrorProperty() {
    const Channels input = testSignal(2, 2 * kPlainSlice, 44100.0);
    ValidationUnit v(plugin_, 2, 44100.0, input);
    v.unit().initialize();
    // Each call is a real read of the property, and reading is expected to clear it, so the number
    // and the order of the calls below are part of the test.
    const auto read = [&] {
        return v.unit().property<OSStatus>(kAudioUnitProperty_LastRenderError,
                                           kAudioUnitScope_Global, "LastRenderError");
    };
    const PropertyInfo info =
        propertyInfo(v.unit(), kAudioUnitProperty_LastRenderError, kAudioUnitScope_Global);
    require(info.size == sizeof(OSStatus) && !info.writable,
            "the last render error is not a read-only status");
    require(read() == noErr, "a new unit has a last render error");
    const auto maximum = v.unit().property<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice,
                                                   kAudioUnitScope_Global, "MaximumFramesPerSlice");
    // One frame above the unit's maximum is a certain way to make a render fail without touching
    // the input or the formats.
    const auto refused = v.render(0, maximum + 1);
    require(refused.status != noErr, "a slice above the maximum rendered");
    // The first read after the failure must give the status that render returned; the second,
    // below, must already find noErr. Another read placed between the refused render and this line
    // would break the check.
    require(read() == refused.status, "the last render error is not the refusal's");
    require(read() == noErr, "reading the last render error did not clear it");
    return "holds " + statusText(refused.status) + " after a refused render, cleared when read";
}

std::string Validator::busCounts() {
    UnitHandle unit = plugin_.open();
    std::string detail;
    for (const auto& [scope, name] :
         {std::pair{kAudioUnitScope_Input, "input"}, std::pair{kAudioUnitScope_Output, "output"}}) {
        const PropertyInfo info = propertyInfo(unit, kAudioUnitProperty_ElementCount, scope);
        require(info.status == noErr && info.size == sizeof(UInt32),
                std::string("no ") + name + " bus count");
        const auto count = unit.property<UInt32>(kAudioUnitProperty_ElementCount, scope,
                                                 std::string(name) + " bus count");
        require(count >= 1, std::string("no ") + name + " bus");
        // For a count of 1, a change to 2 is tried. A count reported as writable is left alone,
        // since the change could then succeed; the report only says that it is writable.
        const UInt32 more = count + 1;
        if (!info.writable)
            require(AudioUnitSetProperty(unit.get(), kAudioUnitProperty_ElementCount, scope, 0,
                                         &more, sizeof more) != noErr,
                    std::string("a fixed ") + name + " bus count was changed");
        detail += (detail.empty() ? "" : ", ") + std::to_string(count) + " " + name +
                  (info.writable ? " (writable)" : " (fixed)");
    }
    return detail;
}

std::string Validator::repeatedLifecycle() {
    constexpr int kRounds = 20;
    const Channels input = testSignal(2, kPlainSlice, 44100.0);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        // Goes out of scope at the end of each round while still initialised, so closing has to
        // cope with a unit that was not uninitialised first.
        ValidationUnit v(plugin_, 2, 44100.0, input);
        v.unit().initialize();
        const auto slice = v.render(0, kPlainSlice);
        require(slice.status == noErr, "round " + std::to_string(round + 1) + " failed to render");
        require(allFinite(slice.output), "round " + std::to_string(round + 1) + " is not finite");
        // A unit that has rendered is taken down and set up again, so anything that initialize
        // allocates is released and allocated twice per round.
        v.unit().uninitialize();
        v.unit().initialize();
    }
    return std::to_string(kRounds) +
           " rounds of open, initialize, render, uninitialize, "
           "initialize and close in " +
           milliseconds(std::chrono::steady_clock::now() - start);
}

std::string Validator::tooManyFrames() {
    UnitHandle unit = plugin_.open();
    UnitRenderer renderer(unit, 2, 44100.0, 0);
    unit.initialize();
    // Read after initialize() and not assumed, because the renderer was told to leave the unit's
    // maximum as it is.
    const auto maximum = unit.property<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice,
                                               kAudioUnitScope_Global, "MaximumFramesPerSlice");
    // The buffers hold the whole oversized slice, so a unit that renders it after all stays within
    // them and fails the check instead of overwriting memory.
    const Channels input = testSignal(2, maximum + 1, 44100.0);
    Channels in = input, out = input;
    float* inPointers[2] = {in[0].data(), in[1].data()};
    float* outPointers[2] = {out[0].data(), out[1].data()};
    const OSStatus status = renderer.render(inPointers, outPointers, maximum + 1);
    require(status != noErr, std::to_string(maximum + 1) + " frames rendered");
    // A unit that refuses before it asks for input has a largest pull of 0, which passes.
    require(renderer.largestPull() <= maximum, "the unit pulled more than its maximum");
    return std::to_string(maximum + 1) + " frames (maximum " + std::to_string(maximum) +
           "): " + statusText(status);
}

// Bypassed, a unit passes its input, after a crossfade short enough to be no effect of its own
// (kBypassFadeLimit); switched off, it resumes from a cleared state: after the same bypass its
// output is a fresh unit's, whatever it heard before.
std::string Validator::bypass() {
    // Twice the fade limit, in whole slices.
    const Channels input = testSignal(2, 10 * kPlainSlice, 48000.0);
    // Renders the signal two or three times on a new instance: once unbypassed if `history` is
    // set, then bypassed, then with the bypass off again. The result is the pair of the last two.
    const auto bypassedRun = [&](bool history) {
        UnitHandle unit = plugin_.open();
        UnitRenderer renderer(unit, 2, 48000.0, 0);
        unit.initialize();
        if (history)
            renderSlices(renderer, input, {kPlainSlice});
        unit.setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, UInt32(1),
                         "bypass on");
        const Channels bypassed = renderSlices(renderer, input, {kPlainSlice});
        unit.setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, UInt32(0),
                         "bypass off");
        return std::pair{bypassed, renderSlices(renderer, input, {kPlainSlice})};
    };
    // The run with history supplies both outputs to be judged. The run without it, further down,
    // provides the fresh unit's output after the same bypass.
    const auto [bypassed, resumed] = bypassedRun(true);
    // 48000 × 0.05 gives 2400 frames. The signal has 5120, so 2720 frames per channel remain that
    // must equal the input exactly.
    const auto fade = static_cast<std::ptrdiff_t>(48000.0 * kBypassFadeLimit);
    for (std::size_t c = 0; c < input.size(); ++c)
        require(std::equal(bypassed[c].begin() + fade, bypassed[c].end(), input[c].begin() + fade),
                "the bypassed output differs from the input after " +
                    std::to_string(int(kBypassFadeLimit * 1000)) + " ms");
    // Neither renderer is rewound, so the resumed part starts at frame 10240 in one run and at
    // 5120 in the other. Equal output therefore shows that neither the earlier audio nor the
    // sample time has an influence.
    require(resumed == bypassedRun(false).second,
            "after bypass, processing does not resume from a cleared state");
    return "the bypassed output is the input within " +
           std::to_string(int(kBypassFadeLimit * 1000)) +
           " ms; switching it off resumes from a cleared state";
}

std::string Validator::reset() {
    const Channels input = testSignal(2, 2048, 48000.0);
    UnitHandle unit = plugin_.open();
    UnitRenderer renderer(unit, 2, 48000.0, 0);
    unit.initialize();
    const Channels first = renderSlices(renderer, input, {kPlainSlice});
    UnitHandle::check(AudioUnitReset(unit.get(), kAudioUnitScope_Global, 0), "Reset");
    // Reset clears the unit, not the renderer's time line. Starting that at 0 again gives the
    // second render the same sample times as the first, so a difference can come only from state
    // that Reset left behind.
    renderer.rewind();
    require(renderSlices(renderer, input, {kPlainSlice}) == first,
            "a render after Reset differs from the first render");
    return "a render after Reset equals the first";
}

std::string Validator::stateSaveAndRestore() {
    UnitHandle source = plugin_.open();
    const auto list = source.parameters();
    // Values away from the defaults, since a new target already holds the defaults and would look
    // restored without any work.
    for (const auto& p : list)
        source.setParameter(p.id, distinctValue(p), p.name);
    CFRef<CFStringRef> name = cfString("Validation");
    // Negative preset numbers stand for user presets in Audio Units. The structure only borrows
    // the string, so `name` must stay alive while the property is set.
    const AUPreset preset{-1, name.get()};
    source.setProperty(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, preset,
                       "cannot name the preset");
    const CFRef<CFDictionaryRef> state = classInfo(source);

    UnitHandle target = plugin_.open();
    UnitHandle::check(restore(target, state.get()), "the saved state is refused");
    // Both are read with the source's list, so the values are compared parameter by parameter.
    require(parameterValues(target, list) == parameterValues(source, list),
            "restored values differ");
    const auto restored = target.property<AUPreset>(kAudioUnitProperty_PresentPreset,
                                                    kAudioUnitScope_Global, "preset name");
    // The reader of this property owns the name it receives, so the reference is adopted and
    // released here.
    CFRef<CFStringRef> restoredName(restored.presetName, kCFAdopt);
    require(textOf(restoredName.get()) == "Validation",
            "the preset name came back as '" + textOf(restoredName.get()) + "'");

    const Channels input = testSignal(2, 2048, 48000.0);
    // Created only now because a renderer needs an uninitialised unit, and both instances have
    // been left so until here. Rendering shows whether the restored values reach the audio, which
    // reading them back cannot.
    UnitRenderer sourceRenderer(source, 2, 48000.0, 0);
    UnitRenderer targetRenderer(target, 2, 48000.0, 0);
    source.initialize();
    target.initialize();
    require(renderSlices(sourceRenderer, input, {kPlainSlice}) ==
                renderSlices(targetRenderer, input, {kPlainSlice}),
            "the restored instance renders differently");
    return std::to_string(list.size()) + " values and the preset name restored; renders alike";
}

std::string Validator::refusedStates() {
    UnitHandle source = plugin_.open();
    // Taken while the source still has its defaults. The target gets other values below, so
    // applying even part of this state would change something that the check can see.
    const CFRef<CFDictionaryRef> state = classInfo(source);
    const auto list = source.parameters();
    UnitHandle target = plugin_.open();
    for (const auto& p : list)
        target.setParameter(p.id, distinctValue(p), p.name);
    const std::vector<float> before = parameterValues(target, list);

    // Tries one bad state and demands two things: an error status and values exactly as before.
    // The status text goes into the report, one for each kind of state.
    const auto refuse = [&](CFPropertyListRef bad, const std::string& what) {
        const OSStatus status = restore(target, bad);
        require(status != noErr, what + " accepted");
        require(parameterValues(target, list) == before, what + " changed values");
        return statusText(status);
    };
    std::string detail;
    {
        // Works on a copy, so `state` stays good for the next case. Everything but the subtype
        // remains valid, which leaves the subtype as the only reason to refuse.
        CFRef<CFMutableDictionaryRef> foreign(
            CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, state.get()), kCFAdopt);
        // XOR with a mask that is not zero always gives a different number, so this is a foreign
        // subtype whatever the plug-in's own is.
        const SInt32 otherSubtype = SInt32(plugin_.description().componentSubType ^ 0x20202020u);
        CFRef<CFNumberRef> number(
            CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &otherSubtype), kCFAdopt);
        CFDictionarySetValue(foreign.get(), cfString(kAUPresetSubtypeKey).get(), number.get());
        detail += "another subtype " + refuse(foreign.get(), "a foreign state");
    }
    {
        // Copied from the unaltered state again, so the subtype is right this time and only the
        // version can be the reason.
        CFRef<CFMutableDictionaryRef> versioned(
            CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, state.get()), kCFAdopt);
        const SInt32 version = 1;
        CFRef<CFNumberRef> number(
            CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &version), kCFAdopt);
        CFDictionarySetValue(versioned.get(), cfString(kAUPresetVersionKey).get(), number.get());
        detail += ", version 1 " + refuse(versioned.get(), "a state of version 1");
    }
    {
        // A string is a property list too, so it can be passed like a state; the unit has to look
        // at the type before it uses it as a dictionary.
        const CFRef<CFStringRef> notADictionary = cfString("not a state");
        detail += ", a string " + refuse(notADictionary.get(), "a string");
    }
    return detail + "; values unchanged";
}

std::string Validator::cocoaView() {
    UnitHandle unit = plugin_.open();
    UInt32 size = 0;
    // Starts as true, so a unit that leaves it unset fails the test for read-only below.
    Boolean writable = true;
    UnitHandle::check(AudioUnitGetPropertyInfo(unit.get(), kAudioUnitProperty_CocoaUI,
                                               kAudioUnitScope_Global, 0, &size, &writable),
                      "no Cocoa view property");
    // The structure has room for one class name, and a unit that offers more views reports a
    // larger size. The exact size is also what makes the read into a single structure below fit.
    require(size == sizeof(AudioUnitCocoaViewInfo),
            "size " + std::to_string(size) + ", not " +
                std::to_string(sizeof(AudioUnitCocoaViewInfo)));
    require(!writable, "reported writable");
    AudioUnitCocoaViewInfo info{};
    UnitHandle::check(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_CocoaUI,
                                           kAudioUnitScope_Global, 0, &info, &size),
                      "cannot read the Cocoa view property");
    // The reader owns the URL and the class name. Both are adopted before anything is tested, so
    // they are released even when a check below throws.
    const CFRef<CFURLRef> url(info.mCocoaAUViewBundleLocation, kCFAdopt);
    const CFRef<CFStringRef> className(info.mCocoaAUViewClass[0], kCFAdopt);
    require(url && className, "no bundle URL or class name");
    const CFRef<CFStringRef> path(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle),
                                  kCFAdopt);
    std::error_code error;
    // Compares the folders themselves, not their paths as text, so another spelling or a symbolic
    // link to the same bundle passes. With an error code the function returns false instead of
    // throwing, so a path that does not exist fails here.
    require(std::filesystem::equivalent(textOf(path.get()), plugin_.bundlePath(), error),
            "the view bundle '" + textOf(path.get()) + "' is not the plug-in's bundle");
    require(!textOf(className.get()).empty(), "an empty class name");
    return "size " + std::to_string(size) + ", read-only, class " + textOf(className.get()) +
           " in the plug-in's bundle";
}

std::string Validator::viewClass() {
    UnitHandle unit = plugin_.open();
    const NSSize size = NSMakeSize(400, 640);
    // There is no require() in this check: it passes once the editor can be built and asked for
    // its view. Declared after `unit`, the editor is destroyed before the unit it was made for.
    const PluginEditor editor(unit.get(), size);
    // The frame the view really has, which goes into the report and may differ from the 400 x 640
    // asked for.
    const NSRect frame = editor.view()->frame();
    return editor.factoryDescription() + " loaded from the bundle; its view is " +
           numberText(static_cast<float>(NSWidth(frame))) + " x " +
           numberText(static_cast<float>(NSHeight(frame))) + " points";
}

} // namespace Quavelle::Host
