#pragma once

#include <cstdint>
#include <initializer_list>

namespace Quavelle {

// The processor features the renderers' instruction sets need, as this processor and its
// operating system offer them: read once from x86's CPUID and XCR0, or Arm's hardware
// capabilities. Names are the ones Linux prints in /proc/cpuinfo.
class CpuFeatures {
public:
    enum Feature : std::uint32_t {
        kSsse3,
        kSse41,
        kSse42,
        kAvx,
        kAvx2,
        kBmi1,
        kBmi2,
        kFma,
        kF16c,
        kAvx512F,
        kAvx512VL,
        kAvx512DQ,
        kAvx512BW,
        kAsimd,
        kArmAes,
        kSha2,
        kFeatureCount
    };

    static const char* name(Feature f);
    // This processor's, detected on first use.
    static const CpuFeatures& here();

    bool has(Feature f) const { return (bits_ >> f) & 1u; }
    // Whether every feature of the mask (bits by Feature) is here.
    bool hasAll(std::uint32_t mask) const { return (bits_ & mask) == mask; }

    static constexpr std::uint32_t maskOf(std::initializer_list<Feature> features) {
        std::uint32_t mask = 0;
        for (Feature f : features)
            mask |= 1u << f;
        return mask;
    }

private:
    explicit CpuFeatures(std::uint32_t bits) : bits_(bits) {}
    static std::uint32_t detect();

    std::uint32_t bits_ = 0;
};

} // namespace Quavelle
