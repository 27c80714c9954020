// A render past 4 GiB, which RIFF's 32-bit sizes cannot count, written as a reader can read it.
// It writes some 4.3 GB for a few seconds, so it runs in the normal build only, and only where a
// temporary folder has the room.

#include "QuavelleRun.h"
#include "TemporaryFolder.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace Quavelle::Host {
namespace {

// A short input at a high rate and a long tail make many bytes from little to read.
constexpr int kRate = 1000000;
constexpr std::size_t kInputFrames = 1000;
constexpr int kTailSeconds = 537;
constexpr std::int64_t kFrames = kInputFrames + std::int64_t{kTailSeconds} * kRate;
constexpr std::uintmax_t kBytesNeeded = kFrames * 8 + (std::uintmax_t{64} << 20);

// The first of the usual temporary folders with room for the output, or what each has.
std::optional<std::filesystem::path> folderWithRoom(std::string& looked) {
    std::error_code error;
    for (const std::filesystem::path& folder :
         {std::filesystem::temp_directory_path(), std::filesystem::path("/dev/shm"),
          std::filesystem::path("/var/tmp")}) {
        const auto space = std::filesystem::space(folder, error);
        if (!error && space.available >= kBytesNeeded)
            return folder;
        looked += (looked.empty() ? "" : ", ") + folder.string() + " " +
                  (error ? error.message() : std::to_string(space.available >> 20) + " MiB free");
    }
    return std::nullopt;
}

// Every frame is there and the header says so: the input, then the silent tail to its end.
TEST(LargeOutput, WavBeyondFourGibIsWrittenAsRf64) {
    std::string looked;
    const auto parent = folderWithRoom(looked);
    if (!parent)
        GTEST_SKIP() << "needs " << (kBytesNeeded >> 20) << " MiB free in a temporary folder ("
                     << looked << ")";
    const TemporaryFolder folder(*parent);
    const Channels input = testSignal(2, kInputFrames, kRate, 0.5f);
    writeTestAudio(folder / "in.wav", input, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::string out = (folder / "out.wav").string();
    const QuavelleRun run =
        runQuavelle({"render", (folder / "in.wav").string(), out, "--bypass", "--bits", "32f",
                     "--tail", std::to_string(kTailSeconds), "--block", "65536"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "wrote " + out + ": 537.00 s, stereo, 1000000 Hz, 32-bit float WAV (RF64)\n");
    EXPECT_GT(std::filesystem::file_size(out), std::uintmax_t{0xFFFFFFFF});

    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.frames, kFrames);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, kRate);
    std::vector<float> frames(2 * kInputFrames);
    EXPECT_EQ(sf_readf_float(file, frames.data(), kInputFrames), sf_count_t(kInputFrames));
    for (std::size_t f = 0; f < kInputFrames; ++f)
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_EQ(frames[2 * f + c], input[c][f]) << "frame " << f << ", channel " << c;
    // Asked for more than is left, the reader stops at the last frame, which is silence.
    ASSERT_EQ(sf_seek(file, kFrames - 10, SEEK_SET), kFrames - 10);
    EXPECT_EQ(sf_readf_float(file, frames.data(), kInputFrames), 10);
    EXPECT_TRUE(std::all_of(frames.begin(), frames.begin() + 20, [](float x) { return x == 0; }));
    sf_close(file);
}

} // namespace
} // namespace Quavelle::Host
