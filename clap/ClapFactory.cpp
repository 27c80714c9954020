/*
 * Lets a host list the plug-in variants and create one by its ID. Descriptors, IDs and variants
 * share one index, so the record a host reads at some index is the one its plug-in is created
 * with. The table is built at first use and then kept, which keeps the pointers given to the host
 * valid. The callbacks are noexcept, so they turn any exception into null instead of ending the
 * process.
 */
#include "clap/ClapFactory.h"

#include "clap/ClapPlugin.h"
#include "formats/PluginIdentity.h"
#include "formats/PluginVariant.h"

#include <array>
#include <iterator>
#include <string>

namespace Quavelle::Clap {

namespace {

constexpr std::uint32_t kVariantCount = std::size(kVariants);

// The host finds the end of the list by the null pointer, so it must stay last.
constexpr const char* kStereoFeatures[] = {"audio-effect", "chorus", "stereo", nullptr};
// Mono in, stereo out: neither a mono nor a stereo effect in CLAP's sense.
constexpr const char* kMonoInFeatures[] = {"audio-effect", "chorus", nullptr};

// The records point at the characters of the strings in ids. Copying or moving this object would
// leave them pointing into the old one, so it is built in place and stays there.
struct Descriptors {
    std::array<std::string, kVariantCount> ids;
    std::array<PluginDescriptor, kVariantCount> records{};

    Descriptors() {
        for (std::uint32_t i = 0; i < kVariantCount; ++i) {
            const PluginVariant& variant = kVariants[i];
            ids[i] = Identity::pluginId(variant);
            // Filled by position, so the order has to follow the fields of PluginDescriptor.
            records[i] = {kImplementedVersion,
                          ids[i].c_str(),
                          variant.name,
                          Identity::kMaintainerName,
                          Identity::kHomepage,
                          Identity::kHomepage,
                          Identity::kHomepage,
                          Identity::kVersion,
                          Identity::kDescription,
                          variant.audioInputs == 1 ? kMonoInFeatures : kStereoFeatures};
        }
    }
};

const Descriptors& descriptors() {
    static const Descriptors made;
    return made;
}

std::uint32_t pluginCount(const PluginFactory*) noexcept {
    return kVariantCount;
}

const PluginDescriptor* pluginDescriptor(const PluginFactory*, std::uint32_t index) noexcept {
    try {
        return index < kVariantCount ? &descriptors().records[index] : nullptr;
    } catch (...) {
        return nullptr;
    }
}

const Plugin* createPlugin(const PluginFactory*, const Host* host, const char* pluginId) noexcept {
    try {
        // The null checks come first because the version is read through the host pointer.
        if (host == nullptr || pluginId == nullptr || !compatible(host->clapVersion))
            return nullptr;
        for (std::uint32_t i = 0; i < kVariantCount; ++i) {
            // Compares the text, not the pointer, so the host may pass its own copy of the ID.
            if (descriptors().ids[i] != pluginId)
                continue;
            ClapPlugin* plugin = ClapPlugin::create(*host, kVariants[i], descriptors().records[i]);
            return plugin != nullptr ? plugin->clapPlugin() : nullptr;
        }
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

constexpr PluginFactory kFactory{pluginCount, pluginDescriptor, createPlugin};

} // namespace

const PluginFactory& ClapFactory::factory() {
    return kFactory;
}

} // namespace Quavelle::Clap
