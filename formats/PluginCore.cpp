/*
 * Keeps the values in atomics that other threads set, and carries them into the engine on the
 * processing thread. A setter stores its value and then raises a change count; process compares
 * that with the count it last took and copies the values only when the two differ. A loaded state
 * reaches the engine the same way. prepare has to succeed before process touches the engine or the
 * outputs.
 */
#include "formats/PluginCore.h"

#include "dsp/ChorusTail.h"
#include "dsp/EngineParameters.h"
#include "formats/PluginState.h"

#include <algorithm>
#include <bit>
#include <new>

namespace Quavelle {

std::unique_ptr<PluginCore> PluginCore::create(const PluginVariant& variant) {
    return std::unique_ptr<PluginCore>(new (std::nothrow) PluginCore(variant));
}

PluginCore::PluginCore(const PluginVariant& variant) : variant_(variant) {
    const CoreValues defaults = defaultCoreValues();
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id)
        values_[id].store(defaults[id], std::memory_order_relaxed);
}

bool PluginCore::prepare(double sampleRate) {
    // Written so that a NaN rate is refused too.
    if (!(sampleRate >= kMinimumSampleRate && sampleRate <= kMaxSampleRate))
        return false;
    // Cleared before the engine is touched, so that if memory runs out halfway through, process
    // does nothing rather than run on a partly sized engine.
    prepared_ = false;
    try {
        engine_.setSampleRate(sampleRate);
    } catch (const std::bad_alloc&) {
        return false;
    }
    prepared_ = true;
    reset();
    return true;
}

void PluginCore::reset() {
    engine_.clearState();
}

float PluginCore::value(std::uint32_t id) const {
    return isCoreValue(id) ? values_[id].load(std::memory_order_relaxed) : 0.0f;
}

bool PluginCore::setValue(std::uint32_t id, double value) {
    const std::optional<float> conformed = conformedValue(id, value);
    if (!conformed)
        return false;
    // exchange hands back the old value, so setting a value equal to the one held does not raise
    // the count.
    if (values_[id].exchange(*conformed, std::memory_order_relaxed) != *conformed)
        // Released after the value, so a process call that sees the count sees the value.
        changes_.fetch_add(1, std::memory_order_release);
    return true;
}

CoreValues PluginCore::values() const {
    CoreValues values{};
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id)
        values[id] = value(id);
    return values;
}

void PluginCore::takeValues() {
    // The first take updates the engine whatever the values are, since derivedFrom_ holds nothing
    // real yet.
    bool derivedChanged = !derivedKnown_;
    for (std::uint32_t id = 0; id < kParamCount; ++id) {
        const float v = value(id);
        storeEngineParameter(engine_, id, v);
        if (!kEngineParameters[id].derived)
            continue;
        const auto bits = std::bit_cast<std::uint32_t>(v);
        derivedChanged = derivedChanged || bits != derivedFrom_[id];
        derivedFrom_[id] = bits;
    }
    // Runs after the loop, so it sees all the new values, and is skipped when no derived one
    // moved.
    if (derivedChanged)
        engine_.updateParameters();
    derivedKnown_ = true;
    // The engine crossfades into and out of its bypass; back from it, it starts from silence.
    engine_.bypassed = value(kParamBypass) > 0.5f;
}

void PluginCore::process(const float* const* inputs, float* const* outputs, std::uint32_t frames) {
    if (!prepared_)
        return;
    // changes_ starts at 1 and taken_ at 0, so the first call takes the values.
    if (const std::uint32_t changes = changes_.load(std::memory_order_acquire); changes != taken_) {
        // Noted before the values are read: a change that lands during takeValues raises the count
        // again, and the next call takes it.
        taken_ = changes;
        takeValues();
    }
    // The engine counts frames in int; a call may hold more.
    constexpr std::uint32_t kMostPerCall = 1u << 30;
    // 3,000,000,000 frames, for example, go in as two blocks of 1,073,741,824 and one of
    // 852,516,352.
    for (std::uint32_t done = 0; done < frames;) {
        const int count = static_cast<int>(std::min(frames - done, kMostPerCall));
        if (variant_.audioInputs == 1)
            engine_.process(inputs[0] + done, outputs[0] + done, outputs[1] + done, count);
        else
            engine_.processStereo(inputs[0] + done, inputs[1] + done, outputs[0] + done,
                                  outputs[1] + done, count);
        done += static_cast<std::uint32_t>(count);
    }
}

std::string PluginCore::saveState() const {
    return PluginState::encode(values());
}

bool PluginCore::loadState(std::string_view bytes) {
    const std::optional<CoreValues> loaded = PluginState::decode(bytes);
    if (!loaded)
        return false;
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id)
        values_[id].store((*loaded)[id], std::memory_order_relaxed);
    // Raised once, after the last store, so a call that took a mix of old and new values meanwhile
    // takes the full set next time.
    changes_.fetch_add(1, std::memory_order_release);
    return true;
}

double PluginCore::tailSeconds() {
    return kTailSeconds;
}

} // namespace Quavelle
