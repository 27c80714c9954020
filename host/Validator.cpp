/*
 * Runs conformance checks against a plug-in and writes one PASS or FAIL line for each to the
 * report stream. A check body goes through check(), which prints a returned string as the detail
 * of a PASS and turns an exception into a FAIL, so the checks after it still run. Most bodies open
 * their own unit, which keeps one check's settings out of the next; the parameter checks share
 * one. Checks that render attach a UnitRenderer before they initialise the unit, then compare
 * whole outputs sample for sample through renderSlices().
 */
#include "host/Validator.h"

#include "host/CFText.h"
#include "host/CodeText.h"
#include "host/HostError.h"
#include "host/NumberText.h"
#include "host/UnitRenderer.h"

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

// renders() tries each rate in mono and in stereo, so three rates give six checks.
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};
// Powers of two, the default maximum slice, and odd sizes a host may produce at a loop point.
const std::vector<UInt32> kSlices = {1, 64, 512, 1156, 137, 7};
// The reference size: renders() compares its mixed-slice output with a run in slices of this size,
// and the bypass, reset and state checks render with it throughout.
constexpr UInt32 kPlainSlice = 512;

// Throwing ends the check body that called it. The reason is built before the call, so its
// expression also runs when the condition holds and must be valid then.
void require(bool condition, const std::string& reason) {
    if (!condition)
        throw HostError(reason);
}

std::string layoutName(int channels) {
    return channels == 1 ? "mono" : "stereo";
}

// The cast drops any fraction, so 44100.0 becomes "44100 Hz".
std::string rateName(double rate) {
    return std::to_string(static_cast<long>(rate)) + " Hz";
}

// A sine per channel (220 Hz left, 330 Hz right) at half scale: enough to show what an effect
// does to a signal, and the same on every run.
Channels testSignal(int channels, std::size_t frames, double rate) {
    // The phase is computed from the frame index rather than summed up, so sample i has the same
    // value however long the signal is.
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
    // The input needs at least one channel, because input[0] is read unchecked, and the slice list
    // must hold at least one size, because its length is the divisor of the modulo below.
    const std::size_t channels = input.size();
    const std::size_t total = input[0].size();
    Channels output(channels, std::vector<float>(total));
    UInt32 largestSlice = 0;
    for (UInt32 s : slices)
        largestSlice = std::max(largestSlice, s);
    // The unit works on scratch copies. The callback may hand it the input pointer itself, so a
    // unit that processes in place changes the copy and not the signal callers compare against
    // later.
    Channels in(channels, std::vector<float>(largestSlice));
    Channels out(channels, std::vector<float>(largestSlice));
    // The pointers are taken once the vectors have their final size; resizing one later would
    // leave them dangling.
    std::vector<float*> inPointers, outPointers;
    for (std::size_t c = 0; c < channels; ++c) {
        inPointers.push_back(in[c].data());
        outPointers.push_back(out[c].data());
    }
    std::size_t done = 0;
    for (std::size_t n = 0; done < total; ++n) {
        // The last slice is cut to what is left: 3754 frames in slices of 512 give seven full
        // slices and one of 170.
        const auto frames =
            static_cast<UInt32>(std::min<std::size_t>(slices[n % slices.size()], total - done));
        for (std::size_t c = 0; c < channels; ++c)
            std::copy_n(input[c].begin() + static_cast<std::ptrdiff_t>(done), frames,
                        in[c].begin());
        // The pull count covers the renderer's whole life, so the difference from this value is
        // what the one slice asked for.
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
    // largestPull() also covers earlier calls on the same renderer. After a run with 512-frame
    // slices, a run with only 64-frame slices would fail here, so a renderer should be reused only
    // with an equal or larger maximum.
    require(renderer.largestPull() <= largestSlice, "the unit pulled more input than a slice");
    return output;
}

// renders() tests this before it compares outputs: NaN is unequal even to itself, so a NaN would
// otherwise be reported as a dependence on the slice size.
bool allFinite(const Channels& channels) {
    for (const auto& channel : channels)
        for (float sample : channel)
            if (!std::isfinite(sample))
                return false;
    return true;
}

// One non-zero sample in one channel is enough. Negative zero equals zero and counts as silence.
bool anyNonZero(const Channels& channels) {
    for (const auto& channel : channels)
        for (float sample : channel)
            if (sample != 0.0f)
                return true;
    return false;
}

// In a non-interleaved format the bytes per frame cover a single channel, so they are 4 for any
// channel count. The arguments are not checked, which lets refusedFormatCases() ask for a rate of
// 0 or NaN.
AudioStreamBasicDescription streamFormat(UInt32 channels, double rate) {
    AudioStreamBasicDescription format{};
    FillOutASBDForLPCM(format, rate, channels, 32, 32, true, false, true);
    return format;
}

// A pair of bus formats and the name its check is reported under. Cases marked layoutOnly may be
// skipped by refusedFormats(); the others always run.
struct FormatCase {
    const char* name;
    AudioStreamBasicDescription input;
    AudioStreamBasicDescription output;
    bool layoutOnly = false; // a supported format, refused only for its channel counts
};

std::vector<FormatCase> refusedFormatCases() {
    // Flags and sizes change together: a 16-bit sample takes 2 bytes, and a non-interleaved frame
    // is one sample per buffer. The description stays consistent, so a refusal concerns the sample
    // type and not mismatched sizes.
    AudioStreamBasicDescription integer = streamFormat(2, 44100.0);
    integer.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked |
                           kAudioFormatFlagIsNonInterleaved;
    integer.mBytesPerPacket = integer.mBytesPerFrame = 2;
    integer.mBitsPerChannel = 16;
    // Here one buffer holds both channels, so a frame is 2 samples of 4 bytes, 8 in all, and the
    // flags lack the non-interleaved bit.
    AudioStreamBasicDescription interleaved = streamFormat(2, 44100.0);
    interleaved.mFormatFlags = kAudioFormatFlagsNativeFloatPacked;
    interleaved.mBytesPerPacket = interleaved.mBytesPerFrame = 8;
    // The two cases with unequal sides test the combination: a unit may take mono or stereo on
    // either bus and still have to refuse the pair.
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
    // These are direct API calls because a refusal is a result here, not an error to throw. A unit
    // may object at any of the three steps, and the returned text says which one it was.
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
    // The handle's initialized_ flag knows nothing of the direct AudioUnitInitialize above, so the
    // matching call is made here and the unit is left uninitialised.
    AudioUnitUninitialize(unit.get());
    return std::nullopt;
}

// The channel layouts the unit publishes; none published means any count, the same on both
// sides.
std::vector<AUChannelInfo> publishedChannels(const PluginHost& plugin) {
    UnitHandle unit = plugin.open();
    UInt32 size = 0;
    Boolean writable = false;
    // A failed query, or a size too small for one entry, counts as nothing published.
    if (AudioUnitGetPropertyInfo(unit.get(), kAudioUnitProperty_SupportedNumChannels,
                                 kAudioUnitScope_Global, 0, &size, &writable) != noErr ||
        size < sizeof(AUChannelInfo))
        return {{-1, -1}};
    // An entry is two 16-bit counts, 4 bytes, so a size of 8 gives two configurations.
    std::vector<AUChannelInfo> configs(size / sizeof(AUChannelInfo));
    UnitHandle::check(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_SupportedNumChannels,
                                           kAudioUnitScope_Global, 0, configs.data(), &size),
                      "cannot read the channel configurations");
    // The read can return fewer bytes than the size query announced; entries that were not filled
    // are dropped.
    configs.resize(size / sizeof(AUChannelInfo));
    return configs;
}

// (-1, -1): any count, the same on both sides; another negative count: any count on that side.
bool matches(const AUChannelInfo& config, UInt32 in, UInt32 out) {
    // This has to come before the one-sided tests, which would let (-1, -1) match 1 in / 2 out. By
    // those tests (-1, 2) takes any input count with 2 out, and (1, 2) takes only 1 in / 2 out.
    if (config.inChannels == -1 && config.outChannels == -1)
        return in == out;
    const bool inMatches = config.inChannels < 0 || UInt32(config.inChannels) == in;
    const bool outMatches = config.outChannels < 0 || UInt32(config.outChannels) == out;
    return inMatches && outMatches;
}

// A value inside the range that differs from the default, so a restore is visible.
float distinctValue(const ParameterDescription& p) {
    // For a range of 0 to 1 with default 0.5 this gives 0.25; with default 0.25 it gives the
    // maximum, 1. The result depends only on the description, so callers compute it again as the
    // expected value instead of storing it.
    const float quarter = p.minValue + 0.25f * (p.maxValue - p.minValue);
    return quarter != p.defaultValue ? quarter : p.maxValue;
}

// The create call returns a reference the caller owns, so it is adopted; retaining it as well
// would leak the string.
CFRef<CFStringRef> cfString(const char* text) {
    return CFRef<CFStringRef>(
        CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8), kCFAdopt);
}

CFRef<CFDictionaryRef> classInfo(UnitHandle& unit) {
    CFRef<CFPropertyListRef> state;
    UInt32 size = sizeof(CFPropertyListRef);
    UnitHandle::check(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ClassInfo,
                                           kAudioUnitScope_Global, 0, state.receive(), &size),
                      "cannot read the state");
    // The null test must come first, since CFGetTypeID needs a valid object. The type test is what
    // justifies the cast below.
    require(state && CFGetTypeID(state.get()) == CFDictionaryGetTypeID(),
            "the state is not a dictionary");
    // Retains the dictionary for the result, because the local reference is given up when the
    // function returns.
    return CFRef<CFDictionaryRef>(static_cast<CFDictionaryRef>(state.get()), kCFRetain);
}

// Returns the status instead of throwing, since refusedStates() expects an error. The property's
// value is the reference itself, hence the address of the parameter and the size of a pointer.
OSStatus restore(UnitHandle& unit, CFPropertyListRef state) {
    return AudioUnitSetProperty(unit.get(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                &state, sizeof state);
}

// The values follow the order of the list, so two results can be compared only if both were read
// with the same list.
std::vector<float> parameterValues(const UnitHandle& unit,
                                   const std::vector<ParameterDescription>& parameters) {
    std::vector<float> values;
    for (const auto& p : parameters)
        values.push_back(unit.parameter(p.id));
    return values;
}

// Three decimals keep microseconds visible: 1.5 ms prints as "1.500 ms".
std::string milliseconds(std::chrono::steady_clock::duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms",
                  std::chrono::duration<double, std::milli>(d).count());
    return text;
}

} // namespace

Validator::Validator(const PluginHost& plugin, std::FILE* report)
    : plugin_(plugin), report_(report) {}

// openAndClose() goes first so that its first open comes before those of the other checks. The
// methods called directly issue several checks each. What they do outside check(), such as opening
// a unit to read its channel layouts, is not caught there, so an exception from it leaves run().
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
    check("too many frames refused", [&] { return tooManyFrames(); });
    check("bypass", [&] { return bypass(); });
    check("reset", [&] { return reset(); });
    check("state save and restore", [&] { return stateSaveAndRestore(); });
    check("malformed and foreign state refused", [&] { return refusedStates(); });
    check("Cocoa view", [&] { return cocoaView(); });
    return failures_;
}

// The count goes up before the body runs, so it includes failed checks. An empty detail prints
// just the name, without the colon.
void Validator::check(const std::string& name, const std::function<std::string()>& body) {
    ++checks_;
    try {
        const std::string detail = body();
        std::fprintf(report_, "PASS %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ",
                     detail.c_str());
    } catch (const std::exception& error) {
        // By now unwinding has destroyed the body's local units and references, so a failed check
        // leaves none of them open.
        ++failures_;
        std::fprintf(report_, "FAIL %s: %s\n", name.c_str(), error.what());
    }
    // Flushed line by line, so the results so far are out even if a later check ends the process.
    std::fflush(report_);
}

std::string Validator::openAndClose() {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    // The optional allows the handle to be destroyed at a chosen moment, so that closing can be
    // timed by itself.
    std::optional<UnitHandle> unit(plugin_.open());
    const auto cold = Clock::now() - start;
    start = Clock::now();
    unit->initialize();
    const auto initialize = Clock::now() - start;
    start = Clock::now();
    // Destroying the handle both uninitialises and disposes of the unit, so the close time covers
    // the two together.
    unit.reset();
    const auto close = Clock::now() - start;
    start = Clock::now();
    // The first instance is already gone here, so the two never exist at the same time.
    unit.emplace(plugin_.open());
    const auto warm = Clock::now() - start;
    return "first open " + milliseconds(cold) + ", first initialize " + milliseconds(initialize) +
           ", close " + milliseconds(close) + ", second open " + milliseconds(warm);
}

std::string Validator::defaultFormat() {
    UnitHandle unit = plugin_.open();
    // Overwritten on each pass: both buses are checked, but the report describes the output bus,
    // which comes last.
    std::string detail;
    for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        const auto format = unit.property<AudioStreamBasicDescription>(
            kAudioUnitProperty_StreamFormat, scope, "cannot read the default format");
        // With one channel both layouts are the same in memory, so mono passes without the flag.
        const bool nonInterleaved = (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) ||
                                    format.mChannelsPerFrame == 1;
        require(format.mFormatID == kAudioFormatLinearPCM &&
                    (format.mFormatFlags & kAudioFormatFlagIsFloat) &&
                    format.mBitsPerChannel == 32 && nonInterleaved,
                "the default format is not 32-bit float non-interleaved linear PCM");
        // A NaN rate fails too, since any ordered comparison with NaN is false.
        require(format.mSampleRate > 0.0, "the default sample rate is not positive");
        require(format.mChannelsPerFrame >= 1, "the default format has no channels");
        detail = rateName(format.mSampleRate) + ", " + std::to_string(format.mChannelsPerFrame) +
                 " channels, 32-bit float non-interleaved";
    }
    // No format has been set on this unit, so this shows that the defaults work as they stand.
    unit.initialize();
    return detail + "; initializes";
}

// The published layouts decide which layout cases apply. A unit that publishes (-1, -1) skips "3
// channels" but still has to refuse "1 in / 2 out"; one that publishes (1, 2) skips the latter.
void Validator::refusedFormats() {
    const std::vector<AUChannelInfo> published = publishedChannels(plugin_);
    for (const FormatCase& c : refusedFormatCases()) {
        // A layout the unit publishes is one it must accept, not refuse.
        if (c.layoutOnly &&
            std::any_of(published.begin(), published.end(), [&](const AUChannelInfo& config) {
                return matches(config, c.input.mChannelsPerFrame, c.output.mChannelsPerFrame);
            }))
            continue;
        // Each case opens a new unit, so a format stored by one case cannot influence the next.
        check(std::string("refused format: ") + c.name, [&] {
            UnitHandle unit = plugin_.open();
            const auto refusal = firstRefusal(unit, c.input, c.output);
            // An empty result means that both formats and the initialisation went through, which
            // is the failure here.
            require(refusal.has_value(), "accepted");
            return *refusal;
        });
    }
}

void Validator::channelConfigurations() {
    std::vector<std::pair<UInt32, UInt32>> layouts;
    for (const AUChannelInfo& config : publishedChannels(plugin_)) {
        // A wildcard stands for endless counts, so each entry is tried against the four pairs of 1
        // and 2 channels: (-1, -1) gives 1/1 and 2/2. Entries can overlap, and the search keeps a
        // pair such as 2/2 from being added again when (2, 2) is published as well.
        for (const UInt32 in : {1u, 2u})
            for (const UInt32 out : {1u, 2u})
                if (matches(config, in, out) &&
                    std::find(layouts.begin(), layouts.end(), std::pair{in, out}) == layouts.end())
                    layouts.emplace_back(in, out);
        if (config.inChannels > 2 || config.outChannels > 2)
            layouts.emplace_back(UInt32(config.inChannels), UInt32(config.outChannels));
    }
    for (const auto& [in, out] : layouts) {
        check("channel configuration " + std::to_string(in) + " in / " + std::to_string(out) +
                  " out",
              [&, in = in, out = out] {
                  UnitHandle unit = plugin_.open();
                  const auto refusal =
                      firstRefusal(unit, streamFormat(in, 44100.0), streamFormat(out, 44100.0));
                  // The message is built even when there is no refusal, so value_or() is needed;
                  // dereferencing the empty optional would be undefined.
                  require(!refusal, "published but " + refusal.value_or(""));
                  return std::string("initializes");
              });
    }
}

void Validator::parameters() {
    UnitHandle unit = plugin_.open();
    std::vector<ParameterDescription> list;
    // Fills `list` for the loops below. If reading it throws, the list stays empty and no
    // single-parameter check runs; if only a duplicate ID is found, the list is complete and they
    // all run.
    check("parameter list", [&] {
        list = unit.parameters();
        require(!list.empty(), "no parameters");
        std::string ids;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Compares each ID with those before it, so IDs 0, 4, 4 fail at the third entry with
            // "ID 4 twice".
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
            // Must be read before the loop below sets anything, because after that the value no
            // longer shows what a new instance holds.
            require(unit.parameter(p.id) == p.defaultValue, "a new instance does not hold the "
                                                            "default");
            // The default comes last, so each parameter ends where it started. The values must
            // come back exactly equal; a unit that rounds or rescales them fails.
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
        // One above the highest listed ID: IDs 0, 1 and 5 give 6.
        AudioUnitParameterID unknown = 0;
        for (const auto& p : list)
            unknown = std::max(unknown, p.id + 1);
        AudioUnitParameterInfo info{};
        UInt32 size = sizeof info;
        // For this property the element argument carries the parameter ID. The raw call is used
        // because an error status is the expected answer.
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
        // For a range of 0 to 10 the span is 10, so 20 and -10 are set and must read back exactly.
        // A unit that limits them to 10 and 0 fails.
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
            // Calls the API directly so that the status can be examined: an error is the required
            // outcome here.
            const OSStatus status =
                AudioUnitSetParameter(unit.get(), p.id, kAudioUnitScope_Global, 0, value, 0);
            require(status != noErr, p.name + " accepted " + numberText(value));
            // Nothing else has been set on this instance, so the default is what must still be
            // there. A NaN stored in spite of the error is caught as well, because it compares
            // unequal to everything.
            require(unit.parameter(p.id) == p.defaultValue,
                    p.name + " changed by a refused " + numberText(value));
        }
    }
    return "NaN and infinity refused, values unchanged";
}

std::string Validator::valuesSurviveReset() {
    UnitHandle unit = plugin_.open();
    // Built before initialize(), as the renderer requires. It only sets formats and the callback
    // here; no audio is rendered in this check.
    UnitRenderer renderer(unit, 2, 44100.0, 0);
    unit.initialize();
    const auto list = unit.parameters();
    for (const auto& p : list)
        unit.setParameter(p.id, distinctValue(p), p.name);
    UnitHandle::check(AudioUnitReset(unit.get(), kAudioUnitScope_Global, 0), "Reset");
    unit.uninitialize();
    unit.initialize();
    // The values are read once, after all three steps, so a failure names the parameter but not
    // the step that lost its value.
    for (const auto& p : list)
        require(unit.parameter(p.id) == distinctValue(p), p.name + " changed");
    return "Reset, Uninitialize and Initialize keep every value";
}

void Validator::renders() {
    std::string slices;
    // One cycle is 1 + 64 + 512 + 1156 + 137 + 7 = 1877 frames. The input is two cycles, 3754
    // frames, so each size is used twice, the second time with signal history behind it.
    std::size_t cycle = 0;
    for (UInt32 s : kSlices) {
        slices += (slices.empty() ? "" : ", ") + std::to_string(s);
        cycle += s;
    }
    for (const double rate : kRates) {
        for (const int channels : {1, 2}) {
            check("render " + rateName(rate) + " " + layoutName(channels), [&] {
                const Channels input = testSignal(channels, 2 * cycle, rate);
                // A maxSlice of 0 leaves the unit's slice limit alone, so it has to accept the
                // largest slice, 1156 frames, without being told to expect it.
                UnitHandle sliced = plugin_.open();
                UnitRenderer slicedRenderer(sliced, channels, rate, 0);
                sliced.initialize();
                const Channels output = renderSlices(slicedRenderer, input, kSlices);
                require(allFinite(output), "the output is not finite");
                // The parameters are at their initial values, so a new instance has to let some
                // signal through to pass.
                require(anyNonZero(output), "the output is silent");

                // A second instance, so that nothing left over from the sliced run can affect the
                // reference.
                UnitHandle plain = plugin_.open();
                UnitRenderer plainRenderer(plain, channels, rate, 0);
                plain.initialize();
                // Compares exactly, sample for sample. Any state the unit keeps must carry over
                // slice boundaries without even a rounding difference.
                require(renderSlices(plainRenderer, input, {kPlainSlice}) == output,
                        "the result depends on the slice sizes");
                return "slices of " + slices + " frames; the same result as " +
                       std::to_string(kPlainSlice) + "-frame slices";
            });
        }
    }
}

std::string Validator::tooManyFrames() {
    UnitHandle unit = plugin_.open();
    UnitRenderer renderer(unit, 2, 44100.0, 0);
    unit.initialize();
    const auto maximum = unit.property<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice,
                                               kAudioUnitScope_Global, "MaximumFramesPerSlice");
    // The buffers are one frame longer than the limit, 1157 for a limit of 1156, so a unit that
    // renders the slice anyway stays inside them.
    const Channels input = testSignal(2, maximum + 1, 44100.0);
    Channels in = input, out = input;
    float* inPointers[2] = {in[0].data(), in[1].data()};
    float* outPointers[2] = {out[0].data(), out[1].data()};
    // Uses render() itself, since renderSlices() would throw on the error that is wanted here.
    const OSStatus status = renderer.render(inPointers, outPointers, maximum + 1);
    require(status != noErr, std::to_string(maximum + 1) + " frames rendered");
    // Catches a unit that pulls the oversized input first and fails afterwards. The callback would
    // allow that pull, because the current slice really has maximum + 1 frames; a unit that
    // refuses at once leaves the largest pull at 0.
    require(renderer.largestPull() <= maximum, "the unit pulled more than its maximum");
    return std::to_string(maximum + 1) + " frames (maximum " + std::to_string(maximum) +
           "): " + statusText(status);
}

std::string Validator::bypass() {
    const Channels input = testSignal(2, 2048, 48000.0);
    UnitHandle fresh = plugin_.open();
    UnitRenderer freshRenderer(fresh, 2, 48000.0, 0);
    fresh.initialize();
    // The reference for the last comparison: the first pass of an instance that has processed
    // nothing before.
    const Channels processed = renderSlices(freshRenderer, input, {kPlainSlice});

    UnitHandle unit = plugin_.open();
    UnitRenderer renderer(unit, 2, 48000.0, 0);
    unit.initialize();
    // The output is dropped; this pass is there to fill the unit's internal state. Without it the
    // last comparison could not tell a cleared state from one never used.
    renderSlices(renderer, input, {kPlainSlice});
    unit.setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, UInt32(1),
                     "bypass on");
    // Requires exact equality, so a bypassed unit may not delay the signal. renderSlices() also
    // still expects one input pull per slice while bypass is on.
    require(renderSlices(renderer, input, {kPlainSlice}) == input,
            "the bypassed output differs from the input");
    unit.setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, UInt32(0),
                     "bypass off");
    // The renderer is not rewound, so this third pass starts at sample 4096 while the reference
    // started at 0. Equality therefore also needs a unit whose output does not depend on the
    // sample time.
    require(renderSlices(renderer, input, {kPlainSlice}) == processed,
            "after bypass, processing does not resume from a cleared state");
    return "the bypassed output equals the input; switching it off resumes from a cleared state";
}

std::string Validator::reset() {
    const Channels input = testSignal(2, 2048, 48000.0);
    UnitHandle unit = plugin_.open();
    UnitRenderer renderer(unit, 2, 48000.0, 0);
    unit.initialize();
    const Channels first = renderSlices(renderer, input, {kPlainSlice});
    UnitHandle::check(AudioUnitReset(unit.get(), kAudioUnitScope_Global, 0), "Reset");
    // AudioUnitReset does not touch the renderer's own clock. With the time line back at 0 the
    // second pass repeats the first in every respect, so a difference points to state that
    // survived the reset.
    renderer.rewind();
    require(renderSlices(renderer, input, {kPlainSlice}) == first,
            "a render after Reset differs from the first render");
    return "a render after Reset equals the first";
}

std::string Validator::stateSaveAndRestore() {
    UnitHandle source = plugin_.open();
    const auto list = source.parameters();
    // A new target starts from its defaults, so values away from them can match only if the
    // restore carried them over.
    for (const auto& p : list)
        source.setParameter(p.id, distinctValue(p), p.name);
    CFRef<CFStringRef> name = cfString("Validation");
    // In the Audio Unit API a negative number marks a user preset, identified by its name. The
    // struct holds a plain reference, so `name` has to outlive the call that passes it.
    const AUPreset preset{-1, name.get()};
    source.setProperty(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, preset,
                       "cannot name the preset");
    const CFRef<CFDictionaryRef> state = classInfo(source);

    UnitHandle target = plugin_.open();
    UnitHandle::check(restore(target, state.get()), "the saved state is refused");
    // Both sides are read with the source's list, which keeps the two vectors in the same order.
    require(parameterValues(target, list) == parameterValues(source, list),
            "restored values differ");
    const auto restored = target.property<AUPreset>(kAudioUnitProperty_PresentPreset,
                                                    kAudioUnitScope_Global, "preset name");
    // Reading this property gives the caller a reference to the name, so it is adopted and
    // released with the local.
    CFRef<CFStringRef> restoredName(restored.presetName, kCFAdopt);
    require(textOf(restoredName.get()) == "Validation",
            "the preset name came back as '" + textOf(restoredName.get()) + "'");

    const Channels input = testSignal(2, 2048, 48000.0);
    // Both renderers are built while the units are uninitialised, then both units are initialised
    // with the same formats.
    UnitRenderer sourceRenderer(source, 2, 48000.0, 0);
    UnitRenderer targetRenderer(target, 2, 48000.0, 0);
    source.initialize();
    target.initialize();
    // Neither unit has rendered before, so no history enters the comparison. Equal values alone
    // would not show that the restored ones also reached the processing.
    require(renderSlices(sourceRenderer, input, {kPlainSlice}) ==
                renderSlices(targetRenderer, input, {kPlainSlice}),
            "the restored instance renders differently");
    return std::to_string(list.size()) + " values and the preset name restored; renders alike";
}

std::string Validator::refusedStates() {
    UnitHandle source = plugin_.open();
    const CFRef<CFDictionaryRef> state = classInfo(source);
    const auto list = source.parameters();
    UnitHandle target = plugin_.open();
    // The saved state holds the source's values while the target is moved away from its defaults.
    // A unit that applies part of a bad state before refusing it would then show a change.
    for (const auto& p : list)
        target.setParameter(p.id, distinctValue(p), p.name);
    const std::vector<float> before = parameterValues(target, list);

    // Both parts are needed: the status shows that the state was refused, and the comparison shows
    // that nothing was applied on the way. `before` is never updated, so each attempt is measured
    // against the same values.
    const auto refuse = [&](CFPropertyListRef bad, const std::string& what) {
        const OSStatus status = restore(target, bad);
        require(status != noErr, what + " accepted");
        require(parameterValues(target, list) == before, what + " changed values");
        return statusText(status);
    };
    std::string detail;
    {
        // A copy of a valid state with a single entry replaced, so the refusal has to come from
        // that entry.
        CFRef<CFMutableDictionaryRef> foreign(
            CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, state.get()), kCFAdopt);
        // The XOR flips one bit in each of the four bytes, so the result differs from the
        // plug-in's own subtype whatever that is.
        const SInt32 otherSubtype = SInt32(plugin_.description().componentSubType ^ 0x20202020u);
        CFRef<CFNumberRef> number(
            CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &otherSubtype), kCFAdopt);
        CFDictionarySetValue(foreign.get(), cfString(kAUPresetSubtypeKey).get(), number.get());
        detail += "another subtype " + refuse(foreign.get(), "a foreign state");
    }
    {
        CFRef<CFMutableDictionaryRef> versioned(
            CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, state.get()), kCFAdopt);
        const SInt32 version = 1;
        CFRef<CFNumberRef> number(
            CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &version), kCFAdopt);
        CFDictionarySetValue(versioned.get(), cfString(kAUPresetVersionKey).get(), number.get());
        detail += ", version 1 " + refuse(versioned.get(), "a state of version 1");
    }
    {
        // A valid property list of the wrong type: the unit has to test for a dictionary before it
        // looks up any key.
        const CFRef<CFStringRef> notADictionary = cfString("not a state");
        detail += ", a string " + refuse(notADictionary.get(), "a string");
    }
    return detail + "; values unchanged";
}

std::string Validator::cocoaView() {
    UnitHandle unit = plugin_.open();
    UInt32 size = 0;
    // Starts as true, so a unit that leaves the flag unwritten fails the read-only test below.
    Boolean writable = true;
    UnitHandle::check(AudioUnitGetPropertyInfo(unit.get(), kAudioUnitProperty_CocoaUI,
                                               kAudioUnitScope_Global, 0, &size, &writable),
                      "no Cocoa view property");
    // The struct ends in an array with room for one class name, so a larger size would mean more
    // than one view class and would not fit the read below.
    require(size == sizeof(AudioUnitCocoaViewInfo),
            "size " + std::to_string(size) + ", not " +
                std::to_string(sizeof(AudioUnitCocoaViewInfo)));
    require(!writable, "reported writable");
    AudioUnitCocoaViewInfo info{};
    UnitHandle::check(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_CocoaUI,
                                           kAudioUnitScope_Global, 0, &info, &size),
                      "cannot read the Cocoa view property");
    // Both references are adopted before either is tested, so if only one was delivered it is
    // still released when the check fails.
    const CFRef<CFURLRef> url(info.mCocoaAUViewBundleLocation, kCFAdopt);
    const CFRef<CFStringRef> className(info.mCocoaAUViewClass[0], kCFAdopt);
    require(url && className, "no bundle URL or class name");
    const CFRef<CFStringRef> path(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle),
                                  kCFAdopt);
    std::error_code error;
    // Compares the file system objects, not the spelling of the paths, so a symbolic link to the
    // bundle matches. With the error code argument a path that does not exist gives false, and the
    // message here is reported instead of a file system exception.
    require(std::filesystem::equivalent(textOf(path.get()), plugin_.bundlePath(), error),
            "the view bundle '" + textOf(path.get()) + "' is not the plug-in's bundle");
    require(!textOf(className.get()).empty(), "an empty class name");
    return "size " + std::to_string(size) + ", read-only, class " + textOf(className.get()) +
           " in the plug-in's bundle";
}

} // namespace Quavelle::Host
