// The render command's reader gives a stream (a pipe) the samples the same bytes give from a
// file: every container, encoding and byte order libsndfile writes, in a table made from
// libsndfile's own lists.

#include "TemporaryFolder.h"
#include "TestAudio.h"
#include "host/AudioFileReader.h"
#include "host/HostError.h"
#include "host/StreamSpool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Quavelle::Host {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kFrames = 3000;

struct EncodingCase {
    std::string name;
    int format;   // libsndfile's format word: container | encoding | byte order
    int channels; // stereo where the encoding takes it, else mono
    std::string bytes;
};

void PrintTo(const EncodingCase& c, std::ostream* out) {
    *out << c.name;
}

SF_FORMAT_INFO formatInfo(int command, int index) {
    SF_FORMAT_INFO info{};
    info.format = index;
    sf_command(nullptr, command, &info, sizeof info);
    return info;
}

std::string identifier(const char* text) {
    std::string name;
    for (const char* c = text; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

// A file in memory, for libsndfile to write through its virtual I/O.
struct MemoryFile {
    std::string bytes;
    sf_count_t position = 0;

    static MemoryFile& of(void* user) { return *static_cast<MemoryFile*>(user); }
    static sf_count_t length(void* user) { return sf_count_t(of(user).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        MemoryFile& file = of(user);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? file.position
                                                     : length(user);
        file.position = std::max<sf_count_t>(0, base + offset);
        return file.position;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user) {
        MemoryFile& file = of(user);
        const sf_count_t got = std::clamp<sf_count_t>(length(user) - file.position, 0, count);
        std::memcpy(out, file.bytes.data() + file.position, static_cast<std::size_t>(got));
        file.position += got;
        return got;
    }
    static sf_count_t write(const void* in, sf_count_t count, void* user) {
        MemoryFile& file = of(user);
        const auto end = static_cast<std::size_t>(file.position + count);
        if (file.bytes.size() < end)
            file.bytes.resize(end);
        std::memcpy(file.bytes.data() + file.position, in, static_cast<std::size_t>(count));
        file.position += count;
        return count;
    }
    static sf_count_t tell(void* user) { return of(user).position; }
};

// The file libsndfile writes for the test signal, or nothing where it cannot write that format.
std::optional<std::string> encoded(int format, int channels) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = format;
    if (!sf_format_check(&info))
        return std::nullopt;
    SF_VIRTUAL_IO io{MemoryFile::length, MemoryFile::seek, MemoryFile::read, MemoryFile::write,
                     MemoryFile::tell};
    MemoryFile memory;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file)
        return std::nullopt;
    static const Channels signal = testSignal(2, kFrames, kRate, 0.5f);
    std::vector<float> interleaved;
    for (std::size_t f = 0; f < kFrames; ++f)
        for (int c = 0; c < channels; ++c)
            interleaved.push_back(signal[static_cast<std::size_t>(c)][f]);
    const bool written = sf_writef_float(file, interleaved.data(), kFrames) == kFrames;
    if (sf_close(file) != 0 || !written)
        return std::nullopt;
    return std::move(memory.bytes);
}

// Every container and encoding libsndfile can write, in its default byte order
// and in each one it names, except the two it reads only when told their layout: headerless
// files, and Sound Designer II's, whose header lies in a resource fork.
std::vector<EncodingCase> everyEncoding() {
    int containers = 0, encodings = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &containers, sizeof containers);
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &encodings, sizeof encodings);
    std::vector<EncodingCase> cases;
    for (int m = 0; m < containers; ++m) {
        const SF_FORMAT_INFO container = formatInfo(SFC_GET_FORMAT_MAJOR, m);
        if (container.format == SF_FORMAT_RAW || container.format == SF_FORMAT_SD2)
            continue;
        for (int s = 0; s < encodings; ++s) {
            const SF_FORMAT_INFO encoding = formatInfo(SFC_GET_FORMAT_SUBTYPE, s);
            for (const auto& [order, orderName] :
                 {std::pair{0, ""}, std::pair{int(SF_ENDIAN_LITTLE), "_Little"},
                  std::pair{int(SF_ENDIAN_BIG), "_Big"}}) {
                const int format = container.format | encoding.format | order;
                for (const int channels : {2, 1}) {
                    auto bytes = encoded(format, channels);
                    if (!bytes)
                        continue;
                    // A byte order that is the default one's is the same case.
                    const bool seen = std::any_of(cases.begin(), cases.end(),
                                                  [&](const auto& c) { return c.bytes == *bytes; });
                    if (!seen)
                        cases.push_back({identifier(container.name) + "_" +
                                             identifier(encoding.name) + orderName,
                                         format, channels, std::move(*bytes)});
                    break;
                }
            }
        }
    }
    return cases;
}

// What the reader made of an input: everything it tells and every sample, or its refusal.
struct Reading {
    std::string refusal;
    int channels = 0;
    double sampleRate = 0;
    std::int64_t frames = 0;
    SampleFormat nativeFormat = SampleFormat::Int24;
    Channels samples;
    friend bool operator==(const Reading&, const Reading&) = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& r) {
    return out << (r.refusal.empty()
                       ? "read " + std::to_string(r.samples.empty() ? 0 : r.samples[0].size()) +
                             " frames"
                       : r.refusal);
}

// `name` stands for the input in messages, so that a file and a pipe compare.
Reading readAll(const std::string& path, const std::string& name) {
    Reading reading;
    try {
        AudioFileReader reader(path, AudioFileReader::Truncated::Refused);
        reading.channels = reader.channels();
        reading.sampleRate = reader.sampleRate();
        reading.frames = reader.frames();
        reading.nativeFormat = reader.nativeFormat();
        reading.samples.assign(static_cast<std::size_t>(reading.channels), {});
        std::vector<float> left(512), right(512);
        float* buffers[2] = {left.data(), right.data()};
        while (const std::size_t got = reader.read(buffers, 512))
            for (int c = 0; c < reading.channels; ++c)
                reading.samples[c].insert(reading.samples[c].end(), buffers[c], buffers[c] + got);
    } catch (const HostError& error) {
        reading.refusal = error.what();
        for (auto at = reading.refusal.find(path); at != std::string::npos;
             at = reading.refusal.find(path))
            reading.refusal.replace(at, path.size(), name);
    }
    return reading;
}

// The bytes read through a pipe that another thread fills, as `cat FILE |` does.
Reading readThroughAPipe(const std::string& bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    std::thread writer([&bytes, in = ends[1]] {
        // A reader that stops early fails the write instead of ending the tests.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t written = ::write(in, bytes.data() + done, bytes.size() - done);
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
        ::close(in);
    });
    const Reading reading = readAll("/proc/self/fd/" + std::to_string(ends[0]), "input");
    ::close(ends[0]);
    writer.join();
    return reading;
}

class StreamInput : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(StreamInput, ReadsAsTheFileDoes) {
    TemporaryFolder folder;
    const std::string path = (folder / "input").string();
    std::ofstream(path, std::ios::binary) << GetParam().bytes;
    const Reading fromFile = readAll(path, "input");
    ASSERT_EQ(fromFile.refusal, "");
    EXPECT_EQ(fromFile.channels, GetParam().channels);
    EXPECT_GT(fromFile.samples[0].size(), 0u);
    EXPECT_EQ(readThroughAPipe(GetParam().bytes), fromFile);
}

INSTANTIATE_TEST_SUITE_P(Libsndfile, StreamInput, ::testing::ValuesIn(everyEncoding()),
                         [](const auto& info) { return info.param.name; });

// An endless stream of something that is not audio is refused after its first bytes.
TEST(StreamInputProbe, StopsReadingAStreamThatNamesNoFormat) {
    const int zeros = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zeros, 0);
    const StreamSpool spool(zeros, "/dev/zero");
    EXPECT_FALSE(spool.complete());
    EXPECT_EQ(::lseek(spool.descriptor(), 0, SEEK_END), off_t(StreamSpool::kProbeBytes));
    ::close(zeros);
}

} // namespace
} // namespace Quavelle::Host
