/*
 * Fills a renderer entry with the ChorusBlock functions instantiated for ChorusPasses, leaving
 * exact at its default of true.
 */
#include "dsp/ChorusBlock.h"
#include "dsp/ChorusRenderer.h"

namespace Quavelle {

const ChorusRenderer& ChorusRenderer::portable() {
    static constexpr ChorusRenderer kPortable{"portable", &ChorusBlock<ChorusPasses>::processStereo,
                                              &ChorusBlock<ChorusPasses>::process};
    return kPortable;
}

} // namespace Quavelle
