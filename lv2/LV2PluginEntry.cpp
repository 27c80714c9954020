// The DSP binary's one exported symbol: a descriptor for each plug-in of the bundle.

#include "lv2/LV2Chorus.h"
#include "lv2/LV2Identity.h"

#include <lv2/core/lv2.h>

#include <array>
#include <iterator>
#include <string>

namespace {

using Quavelle::LV2::LV2Chorus;

LV2Chorus* chorusOf(LV2_Handle instance) {
    return static_cast<LV2Chorus*>(instance);
}

// The variant is a template argument because the descriptor holds plain function pointers, which
// can't carry an index. The host owns the returned handle until cleanup deletes it; a rate that
// create refuses gives null.
template <std::size_t kVariant>
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const*) noexcept {
    return LV2Chorus::create(Quavelle::LV2::kVariants[kVariant], sampleRate).release();
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) noexcept {
    chorusOf(instance)->connectPort(port, data);
}

void activate(LV2_Handle instance) noexcept {
    chorusOf(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames) noexcept {
    chorusOf(instance)->run(frames);
}

void cleanup(LV2_Handle instance) noexcept {
    delete chorusOf(instance);
}

const void* extensionData(const char*) noexcept {
    return nullptr;
}

template <std::size_t kVariant> LV2_Descriptor descriptorOf() {
    // The descriptor keeps only the c_str pointer, so the string must be static. Each
    // instantiation has its own.
    static const std::string uri = Quavelle::LV2::pluginURI(Quavelle::LV2::kVariants[kVariant]);
    return {uri.c_str(), instantiate<kVariant>, connectPort, activate, run, nullptr,
            cleanup,     extensionData};
}

// The array in lv2_descriptor names variants 0 and 1 by hand, so adding another must stop the
// build here.
static_assert(std::size(Quavelle::LV2::kVariants) == 2);

} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    // Hosts count the index up until they get null: 0 and 1 give descriptors, 2 ends the list.
    static const std::array<LV2_Descriptor, 2> descriptors = {descriptorOf<0>(), descriptorOf<1>()};
    return index < descriptors.size() ? &descriptors[index] : nullptr;
}
