/*
 * Picks the first vector renderer if there is one, else the portable one, and keeps that choice.
 */
#include "dsp/ChorusRenderer.h"

namespace Quavelle {

const ChorusRenderer& ChorusRenderer::fastest() {
    static const ChorusRenderer& chosen = []() -> const ChorusRenderer& {
        const std::vector<ChorusRenderer>& vector = vectorRenderers();
        return vector.empty() ? portable() : vector.front();
    }();
    return chosen;
}

} // namespace Quavelle
