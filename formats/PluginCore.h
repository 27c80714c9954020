#pragma once

#include "dsp/QuavelleDSP.h"
#include "formats/CoreValue.h"
#include "formats/PluginVariant.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quavelle {

// What every format we own wraps: the engine, the values it runs at (the table's parameters
// and the bypass, kCoreValueCount), the bypass with the engine's crossfade, and the state in
// PluginState's bytes. An adapter only translates its format's calls to these.
//
// Threads: the values are atomics, so any thread may set or read them, and the next process
// call takes them (the engine glides to them). prepare runs while nothing processes; reset and
// process on the audio thread, or while nothing processes.
class PluginCore {
public:
    // Above this the delay lines would hold absurd amounts of memory; no host runs at it.
    static constexpr double kMaxSampleRate = 768000.0;

    // nullptr when memory runs out.
    static std::unique_ptr<PluginCore> create(const PluginVariant& variant);

    const PluginVariant& variant() const { return variant_; }

    // Sizes the engine for the rate and clears it; the only call that allocates. False, and
    // nothing prepared, for a rate below the engine's kMinimumSampleRate, above
    // kMaxSampleRate or not a number, or when memory runs out.
    bool prepare(double sampleRate);
    bool prepared() const { return prepared_; }

    // Silence in every delay line and filter; the next call takes the values at once.
    void reset();

    // The value as the core holds it; 0 for an unknown ID.
    float value(std::uint32_t id) const;
    // conformedValue's result, taken by the next process call; false (nothing changes) for
    // an unknown ID or NaN.
    bool setValue(std::uint32_t id, double value);
    CoreValues values() const;

    // Real-time: frames of audio at the values as they stand. inputs holds the variant's
    // audio inputs, outputs the two outputs; outputs may alias inputs. Any length, 0 included.
    // Does nothing before prepare.
    void process(const float* const* inputs, float* const* outputs, std::uint32_t frames);

    std::string saveState() const;
    // False, and every value as it was, for bytes PluginState refuses.
    bool loadState(std::string_view bytes);

    // How long the output sounds on after the input stops (the component's tail time).
    static double tailSeconds();

private:
    explicit PluginCore(const PluginVariant& variant);

    void takeValues();

    const PluginVariant& variant_;
    QuavelleDSP engine_;
    bool prepared_ = false;
    std::array<std::atomic<float>, kCoreValueCount> values_;
    // Counts the changes of values_, so that a call that finds none takes none. The audio
    // thread's own count of what it took.
    std::atomic<std::uint32_t> changes_{1};
    std::uint32_t taken_ = 0;
    // The derived values the engine last took, bit for bit, so that a NaN is not a change.
    std::array<std::uint32_t, kParamCount> derivedFrom_{};
    bool derivedKnown_ = false;
};

} // namespace Quavelle
