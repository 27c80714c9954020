#pragma once

#include <AudioToolbox/AUComponent.h>
#include <ausdk/APFactory.h>

namespace ausdk {

// The selector table of an AUBase component: one static dispatch function per selector,
// each catching every exception and answering an OSStatus.
class AUBaseLookup {
public:
    // Null for a selector the SDK does not implement.
    static AudioComponentMethod Lookup(SInt16 selector) noexcept;
};

template <class Implementor> using AUBaseFactory = APFactory<AUBaseLookup, Implementor>;

} // namespace ausdk
