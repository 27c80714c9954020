/*
 * Turns what the processor and operating system report into one word with a bit per Feature, read
 * once per process. On x86 the bits come from CPUID, with the wide-vector ones also depending on
 * XCR0; on 64-bit Arm they come from the kernel's capability word; elsewhere none is set.
 */
#include "dsp/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#elif defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace Quavelle {

namespace {

// Indexed by Feature, so the order must follow the enum: "asimd" is entry 13, as kAsimd is. A
// missing entry would still compile and leave a null pointer at the end.
constexpr const char* kNames[CpuFeatures::kFeatureCount] = {
    "ssse3", "sse4_1",  "sse4_2",   "avx",      "avx2",     "bmi1",  "bmi2", "fma",
    "f16c",  "avx512f", "avx512vl", "avx512dq", "avx512bw", "asimd", "aes",  "sha2",
};

#if defined(__x86_64__) || defined(__i386__)

// The register state the operating system saves across context switches (XCR0).
std::uint64_t savedState() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::uint32_t x86Features() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return 0;
    using F = CpuFeatures;
    std::uint32_t bits = 0;
    const auto set = [&bits](bool on, F::Feature f) {
        if (on)
            bits |= 1u << f;
    };
    set(c & bit_SSSE3, F::kSsse3);
    set(c & bit_SSE4_1, F::kSse41);
    set(c & bit_SSE4_2, F::kSse42);
    set(c & bit_FMA, F::kFma);
    set(c & bit_F16C, F::kF16c);
    // AVX needs the operating system to save the YMM registers (XCR0 bits 1 and 2), AVX-512 the
    // opmask and ZMM ones too (bits 5 to 7).
    const bool osxsave = c & bit_OSXSAVE;
    // xgetbv faults as an invalid instruction unless OSXSAVE is set, so the bit is tested first; 0
    // then rules out AVX and AVX-512.
    const std::uint64_t state = osxsave ? savedState() : 0;
    const bool ymm = (state & 0x6) == 0x6;
    // A state of 0xe7 passes both tests, 0x07 only the YMM one.
    const bool zmm = ymm && (state & 0xe0) == 0xe0;
    set(ymm && (c & bit_AVX), F::kAvx);
    // These two were set from CPUID alone, but their instructions are VEX-encoded and need the YMM
    // state too.
    if (!ymm)
        bits &= ~F::maskOf({F::kFma, F::kF16c});
    unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
    // Fails when the processor has no leaf 7, which leaves these features unset.
    if (__get_cpuid_count(7, 0, &a7, &b7, &c7, &d7)) {
        set(ymm && (b7 & bit_AVX2), F::kAvx2);
        set(b7 & bit_BMI, F::kBmi1);
        set(b7 & bit_BMI2, F::kBmi2);
        set(zmm && (b7 & bit_AVX512F), F::kAvx512F);
        set(zmm && (b7 & bit_AVX512VL), F::kAvx512VL);
        set(zmm && (b7 & bit_AVX512DQ), F::kAvx512DQ);
        set(zmm && (b7 & bit_AVX512BW), F::kAvx512BW);
    }
    return bits;
}

#endif

} // namespace

const char* CpuFeatures::name(Feature f) {
    return f < kFeatureCount ? kNames[f] : "";
}

const CpuFeatures& CpuFeatures::here() {
    // Initialised once even when several threads make the first call together.
    static const CpuFeatures features(detect());
    return features;
}

std::uint32_t CpuFeatures::detect() {
#if defined(__x86_64__) || defined(__i386__)
    return x86Features();
#elif defined(__aarch64__)
    const unsigned long caps = getauxval(AT_HWCAP);
    std::uint32_t bits = 0;
    if (caps & HWCAP_ASIMD)
        bits |= 1u << kAsimd;
    if (caps & HWCAP_AES)
        bits |= 1u << kArmAes;
    if (caps & HWCAP_SHA2)
        bits |= 1u << kSha2;
    return bits;
#else
    return 0;
#endif
}

} // namespace Quavelle
