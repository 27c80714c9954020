#include "dsp/ChorusRenderer.h"

namespace Quavelle {

const ChorusRenderer& ChorusRenderer::fastest() {
    static const ChorusRenderer& chosen = avx2(true) != nullptr ? *avx2(true) : portable();
    return chosen;
}

} // namespace Quavelle
