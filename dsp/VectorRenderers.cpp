// The renderers, compiled once for every instruction set the build targets (x86: SSE4, AVX2,
// AVX-512; Arm: NEON; and an emulation of 128-bit vectors that runs anywhere), and the table
// that says which of them this processor runs. Only Highway's headers are used: the choice of
// target is the project's own (CpuFeatures), so no binary needs Highway's library.
#include "dsp/ChorusRenderer.h"
#include "dsp/CpuFeatures.h"

// This file is compiled once per target: foreach_target includes it again for each, and the
// passes after it, in this order.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/VectorRenderers.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include "dsp/vector/Precision-inl.h"
#include "dsp/vector/ChorusBlock-inl.h"
// clang-format on

#include <vector>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

// This target's two renderers: the fast one, then the exact one.
const ChorusRenderer* targetRenderers() {
    using Fast = ChorusBlock<FastPrecision>;
    using Exact = ChorusBlock<ExactPrecision>;
    static constexpr ChorusRenderer kRenderers[2] = {
        {"", &Fast::processStereo, &Fast::process, false},
        {"", &Exact::processStereo, &Exact::process, true}};
    return kRenderers;
}

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace Quavelle {

namespace {

using F = CpuFeatures;
// What each target is compiled for (Highway's target attributes, its PCLMUL and AES switched
// off as the passes use neither).
#if HWY_TARGETS & (HWY_SSE4 | HWY_AVX2 | HWY_AVX3)
constexpr std::uint32_t kSse4 = F::maskOf({F::kSsse3, F::kSse41, F::kSse42});
constexpr std::uint32_t kAvx2 =
    kSse4 | F::maskOf({F::kAvx, F::kAvx2, F::kBmi1, F::kBmi2, F::kFma, F::kF16c});
constexpr std::uint32_t kAvx3 =
    kAvx2 | F::maskOf({F::kAvx512F, F::kAvx512VL, F::kAvx512DQ, F::kAvx512BW});
#endif
#if HWY_TARGETS & HWY_NEON
// Highway compiles NEON with the crypto extension.
constexpr std::uint32_t kNeon = F::maskOf({F::kAsimd, F::kArmAes, F::kSha2});
#endif

// Best first.
const ChorusRenderer::Target kTargets[] = {
#if HWY_TARGETS & HWY_AVX3
    {"avx3", kAvx3, &N_AVX3::targetRenderers},
#endif
#if HWY_TARGETS & HWY_AVX2
    {"avx2", kAvx2, &N_AVX2::targetRenderers},
#endif
#if HWY_TARGETS & HWY_SSE4
    {"sse4", kSse4, &N_SSE4::targetRenderers},
#endif
#if HWY_TARGETS & HWY_NEON
    {"neon", kNeon, &N_NEON::targetRenderers},
#endif
    {"emu128", 0, &N_EMU128::targetRenderers},
};

} // namespace

const std::vector<ChorusRenderer::Target>& ChorusRenderer::targets() {
    static const std::vector<Target> list(std::begin(kTargets), std::end(kTargets));
    return list;
}

const std::vector<ChorusRenderer>& ChorusRenderer::all() {
    // The names outlive every renderer that points at them, and never move.
    static std::vector<std::string> names;
    static const std::vector<ChorusRenderer> renderers = [] {
        std::vector<ChorusRenderer> list;
        names.reserve(2 * std::size(kTargets));
        for (const Target& t : kTargets) {
            if (!CpuFeatures::here().hasAll(t.needs))
                continue;
            const ChorusRenderer* pair = t.renderers();
            names.push_back(t.name);
            names.push_back(std::string(t.name) + "-exact");
            for (int k = 0; k < 2; ++k) {
                ChorusRenderer r = pair[k];
                r.name = names[names.size() - 2 + static_cast<std::size_t>(k)].c_str();
                list.push_back(r);
            }
        }
        return list;
    }();
    return renderers;
}

const ChorusRenderer& ChorusRenderer::fastest() {
    return all().front();
}

} // namespace Quavelle

#endif
