#pragma once

#include <AudioUnitSDK/ComponentBase.h>

namespace ausdk {

// The selector table of an AUBase component: one static dispatch function per selector,
// each catching every exception and answering an OSStatus.
struct AUBaseLookup {
    // Null for a selector the SDK does not implement.
    static AudioComponentMethod Lookup(SInt16 selector) noexcept;
};

// The factory of a plain AUBase component, for AUSDK_COMPONENT_ENTRY.
template <class Implementor> class AUBaseFactory : public APFactory<AUBaseLookup, Implementor> {};

} // namespace ausdk
