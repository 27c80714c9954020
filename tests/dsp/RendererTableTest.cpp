// The renderer table against what the processor reports: each feature as Linux lists it, each
// target offered exactly where the processor has everything it was compiled for.
#include "dsp/ChorusRenderer.h"
#include "dsp/CpuFeatures.h"

#include <gtest/gtest.h>

#if defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace Quavelle::Test {
namespace {

// The feature names of the processor's line in /proc/cpuinfo ("flags" on x86, "Features" on
// Arm); empty when there is none, as under user-mode emulation, which shows the host's.
std::set<std::string> cpuinfoFeatures() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::set<std::string> names;
    for (std::string line; std::getline(cpuinfo, line);) {
        const auto colon = line.find(':');
        const std::string key = line.substr(0, line.find_first_of(" \t:"));
#if defined(__aarch64__)
        const bool features = key == "Features";
#else
        const bool features = key == "flags";
#endif
        if (!features || colon == std::string::npos)
            continue;
        std::istringstream words(line.substr(colon + 1));
        for (std::string word; words >> word;)
            names.insert(word);
        break;
    }
    return names;
}

// What the processor reports of a feature: its cpuinfo line, or under emulation the
// capabilities the kernel hands the process.
bool reported(CpuFeatures::Feature f, const std::set<std::string>& cpuinfo) {
#if defined(__aarch64__)
    if (cpuinfo.empty()) {
        const unsigned long caps = getauxval(AT_HWCAP);
        switch (f) {
        case CpuFeatures::kAsimd:
            return caps & HWCAP_ASIMD;
        case CpuFeatures::kArmAes:
            return caps & HWCAP_AES;
        case CpuFeatures::kSha2:
            return caps & HWCAP_SHA2;
        default:
            return false;
        }
    }
#endif
    return cpuinfo.count(CpuFeatures::name(f)) > 0;
}

bool isArmFeature(CpuFeatures::Feature f) {
    return f == CpuFeatures::kAsimd || f == CpuFeatures::kArmAes || f == CpuFeatures::kSha2;
}

TEST(CpuFeatures, AreWhatTheProcessorReports) {
    const std::set<std::string> cpuinfo = cpuinfoFeatures();
    for (std::uint32_t i = 0; i < CpuFeatures::kFeatureCount; ++i) {
        const auto f = static_cast<CpuFeatures::Feature>(i);
#if defined(__aarch64__)
        const bool relevant = isArmFeature(f);
#else
        const bool relevant = !isArmFeature(f);
#endif
        const bool expected = relevant && reported(f, cpuinfo);
        EXPECT_EQ(CpuFeatures::here().has(f), expected) << CpuFeatures::name(f);
    }
}

// Every target this build has, best first; the emulation last, needing nothing. Its renderers
// are offered here exactly when the processor has what the target needs, fast one first.
TEST(RendererTable, OffersTheTargetsTheProcessorRuns) {
    const auto& targets = ChorusRenderer::targets();
    ASSERT_FALSE(targets.empty());
    EXPECT_STREQ(targets.back().name, "emu128");
    EXPECT_EQ(targets.back().needs, 0u);
    const auto& offered = ChorusRenderer::all();
    std::size_t at = 0;
    for (const ChorusRenderer::Target& t : targets) {
        SCOPED_TRACE(t.name);
        if (!CpuFeatures::here().hasAll(t.needs))
            continue;
        ASSERT_LE(at + 2, offered.size());
        EXPECT_STREQ(offered[at].name, t.name);
        EXPECT_FALSE(offered[at].exact);
        EXPECT_EQ(std::string(offered[at + 1].name), std::string(t.name) + "-exact");
        EXPECT_TRUE(offered[at + 1].exact);
        at += 2;
    }
    EXPECT_EQ(at, offered.size());
    EXPECT_EQ(&ChorusRenderer::fastest(), &offered.front());
}

} // namespace
} // namespace Quavelle::Test
