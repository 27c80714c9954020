/*
 * Holds the one table of classes and answers every lookup from it, so listing, search and the
 * controller's entry agree.
 */
#include "vst3/PluginClasses.h"

#include "vst3/VST3Identity.h"
#include "vst3/interfaces/AudioProcessor.h"
#include "vst3/interfaces/EditController.h"

#include <array>
#include <iterator>

namespace Quavelle::VST3 {

namespace {

// The table picks its variants by index, so a change in their number must stop the build until the
// table is changed too.
static_assert(std::size(kVariants) == 2);

// The processors need nothing but the host between them and the controller, so a host may
// run them apart (kDistributable).
const std::array<PluginClass, 3>& classes() {
    // Built on the first call and kept until the program ends, which keeps the spans, references
    // and pointers handed out valid.
    static const std::array<PluginClass, 3> table = {
        PluginClass{kStereoProcessorUid, kVstAudioEffectClass, kVariants[0].name, &kVariants[0],
                    kDistributable, "Fx|Modulation"},
        PluginClass{kMonoProcessorUid, kVstAudioEffectClass, kVariants[1].name, &kVariants[1],
                    kDistributable, "Fx|Modulation"},
        PluginClass{kControllerUid, kVstComponentControllerClass,
                    std::string(kVariants[0].name) + " Controller", nullptr, 0, ""},
    };
    return table;
}

} // namespace

std::span<const PluginClass> PluginClasses::all() {
    return classes();
}

const PluginClass& PluginClasses::controller() {
    // Depends on the controller staying third in the table.
    return classes()[2];
}

const PluginClass* PluginClasses::find(const char* uid) {
    for (const PluginClass& entry : classes())
        if (entry.uid.matches(uid))
            return &entry;
    return nullptr;
}

const char* PluginClasses::version() {
    return Identity::kVersion;
}

const char* PluginClasses::sdkVersion() {
    return kVstVersionString;
}

} // namespace Quavelle::VST3
