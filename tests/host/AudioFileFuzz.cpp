// libFuzzer target for the input path of `quavelle render`: libsndfile behind the host's reader,
// with its channel and truncation checks. Each input is opened as a file, refusing truncation
// and allowing it. Refusals must be HostErrors (anything else escapes and is reported); an
// accepted file must deliver exactly the frames it says it has (where it says), in slices no
// longer than asked.

#include "host/AudioFileReader.h"
#include "host/HostError.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSlice = 512;

// Stops a hostile header from turning one input into minutes of decoding.
constexpr std::int64_t kMostFrames = std::int64_t{1} << 20;

using Quavelle::Host::AudioFileReader;

// The input as a file with a path, in memory.
std::string fileHolding(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("audio", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    return "/proc/self/fd/" + std::to_string(fd);
}

void readAll(const std::string& path, AudioFileReader::Truncated truncated) {
    AudioFileReader reader(path, truncated);
    if (reader.channels() < 1 || reader.channels() > AudioFileReader::kMaximumChannels ||
        reader.frames() < 0)
        std::abort();
    std::vector<float> left(kSlice), right(kSlice);
    float* buffers[2] = {left.data(), right.data()};
    std::int64_t total = 0;
    while (total < kMostFrames) {
        const std::size_t got = reader.read(buffers, kSlice);
        if (got > kSlice)
            std::abort();
        if (got == 0)
            break;
        total += static_cast<std::int64_t>(got);
    }
    if (total < kMostFrames && reader.frames() != AudioFileReader::kUnknownLength &&
        total != reader.frames())
        std::abort();
    if (truncated == AudioFileReader::Truncated::Refused && !reader.shortfall().empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fileHolding(data, size);
    for (const auto truncated :
         {AudioFileReader::Truncated::Refused, AudioFileReader::Truncated::Allowed}) {
        try {
            readAll(path, truncated);
        } catch (const Quavelle::Host::HostError&) {
        }
    }
    return 0;
}
