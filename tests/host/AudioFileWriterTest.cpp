/*
 * Writes a generated signal through an AudioFileWriter into an AtomicOutputFile and checks what
 * remains on disk. The limit cases fill the writer to a small frame limit, expect a HostError for
 * one frame more, and never commit, so the folder must end up empty. The WAV test takes the
 * successful path, where the writer must finish before the output is committed, and then reads the
 * file back.
 */
#include "host/AudioFileWriter.h"

#include "TemporaryFolder.h"
#include "TestAudio.h"
#include "host/AtomicOutputFile.h"
#include "host/HostError.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <set>
#include <string>

namespace Quavelle::Host {
namespace {

constexpr int kRate = 48000;

// Writes `frames` of the test signal in one slice.
void writeFrames(AudioFileWriter& writer, const Channels& signal, std::size_t from,
                 std::size_t frames) {
    // back() is the second channel of a stereo signal and the only channel of a mono one, so both
    // pointers are valid in either case.
    const float* slice[2] = {signal[0].data() + from, signal.back().data() + from};
    writer.write(slice, frames);
}

struct LimitCase {
    const char* name;
    const char* file;
    OutputFormat format;
    int channels;
    // Handed to the writer directly, so the refusal can be tested without writing gigabytes.
    std::int64_t limit;
    // What follows the quoted path in the error; the comparison is exact.
    const char* message;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class WriterAtItsLimit : public ::testing::TestWithParam<LimitCase> {};

// Up to the limit the frames go in; one more is refused, naming the limit, and nothing is left.
TEST_P(WriterAtItsLimit, RefusesTheFrameBeyondAndLeavesNothing) {
    const LimitCase& c = GetParam();
    TemporaryFolder folder;
    const auto limit = static_cast<std::size_t>(c.limit);
    // One frame more than the limit, so the refused write still reads from real samples.
    const Channels signal = testSignal(c.channels, limit + 1, kRate, 0.5f);
    {
        // The inner scope ends before the folder is examined: the writer is destroyed first, then
        // the output, which was never committed and must take its file with it.
        AtomicOutputFile output(folder / c.file);
        AudioFileWriter writer(output, c.format, c.channels, kRate, false, c.limit);
        writeFrames(writer, signal, 0, limit / 2);
        // Takes what the halving left over: a limit of 513 is written as 256 and then 257 frames,
        // landing exactly on the limit.
        writeFrames(writer, signal, limit / 2, limit - limit / 2);
        try {
            writeFrames(writer, signal, limit, 1);
            FAIL() << "wrote past the limit";
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + (folder / c.file).string() + "' " + c.message);
        }
    }
    EXPECT_EQ(folder.names(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterAtItsLimit,
    ::testing::Values(
        LimitCase{"AiffStereo",
                  "o.aiff",
                  {Container::Aiff, SampleFormat::Int16},
                  2,
                  1000,
                  "is full at 1000 frames, the most a 16-bit AIFF file holds; a .wav output holds "
                  "more, as RF64"},
        LimitCase{"AiffMonoFloat",
                  "o.aif",
                  {Container::Aiff, SampleFormat::Float32},
                  1,
                  513,
                  "is full at 513 frames, the most a 32-bit float AIFF file holds; a .wav output "
                  "holds more, as RF64"},
        LimitCase{"Flac",
                  "o.flac",
                  {Container::Flac, SampleFormat::Int24},
                  2,
                  4096,
                  "is full at 4096 frames, the most a 24-bit FLAC file holds; a .wav output holds "
                  "more, as RF64"}),
    [](const auto& info) { return std::string(info.param.name); });

// An output that might have outgrown RIFF but ended short is an ordinary WAV, read back whole.
TEST(AudioFileWriter, RiffSizedRf64OutputIsAPlainWav) {
    TemporaryFolder folder;
    const Channels signal = testSignal(2, 3000, kRate, 0.5f);
    AtomicOutputFile output(folder / "o.wav");
    // The third format field asks for RF64, the form that can outgrow RIFF.
    AudioFileWriter writer(output, {Container::Wav, SampleFormat::Float32, true}, 2, kRate, false,
                           OutputFormat::kNoLimit);
    writeFrames(writer, signal, 0, 3000);
    writer.finish();
    output.commit();
    // The format is only settled by finish(), which drops the RF64 flag for a file this short.
    EXPECT_FALSE(writer.format().rf64);
    EXPECT_EQ(writer.format().describe(), "32-bit float WAV");
    const TestAudio written = readTestAudio(folder / "o.wav");
    EXPECT_EQ(written.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAVEX);
    // 32-bit float samples are stored as they are, so the comparison needs no tolerance.
    EXPECT_EQ(written.channels, signal);
}

} // namespace
} // namespace Quavelle::Host
