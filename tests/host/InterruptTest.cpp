#include "QuavelleRun.h"
#include "TemporaryFolder.h"
#include "TestAudio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/inotify.h>
#include <sys/pidfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace Quavelle::Host {
namespace {

constexpr int kRate = 48000;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

std::size_t hiddenNames(const TemporaryFolder& folder) {
    const auto names = folder.names();
    return static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), [](const auto& name) { return name[0] == '.'; }));
}

// Waits, without a clock, until the folder holds `count` hidden files; false when the run ends
// first.
bool awaitHiddenFiles(const TemporaryFolder& folder, std::size_t count, pid_t pid) {
    const Descriptor changes{::inotify_init1(IN_CLOEXEC)};
    const Descriptor exited{::pidfd_open(pid, 0)};
    if (changes.fd < 0 || exited.fd < 0 ||
        ::inotify_add_watch(changes.fd, folder.path().c_str(), IN_CREATE) < 0)
        return false;
    while (hiddenNames(folder) < count) {
        pollfd events[2] = {{changes.fd, POLLIN, 0}, {exited.fd, POLLIN, 0}};
        if (::poll(events, 2, -1) < 0 || (events[1].revents & POLLIN))
            return false;
        char buffer[4096];
        if (::read(changes.fd, buffer, sizeof buffer) < 0)
            return false;
    }
    return true;
}

std::string fileStart(const std::filesystem::path& path, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

class Interrupted : public ::testing::TestWithParam<int> {};

// The input is a pipe that delivers the header and the first frames of a ten-second file (less
// than the pipe holds, so that writing them does not wait for the reader) and then nothing more, so
// the render is still waiting for input, its output and preset half made, when the signal comes.
TEST_P(Interrupted, LeavesNothingBehindAndSaysSo) {
    const TemporaryFolder source;
    writeTestAudio(source / "long.wav", testSignal(2, 10 * kRate, kRate, 0.5f), kRate,
                   SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const TemporaryFolder folder;
    ASSERT_EQ(::mkfifo((folder / "in.wav").c_str(), 0600), 0);
    // Opened for reading and writing, the pipe neither waits for the reader nor ends.
    const Descriptor pipe{::open((folder / "in.wav").c_str(), O_RDWR | O_CLOEXEC)};
    ASSERT_GE(pipe.fd, 0);
    const std::string start = fileStart(source / "long.wav", 44 + 4096 * 4);
    ASSERT_EQ(::write(pipe.fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));

    QuavelleProcess run({"render", (folder / "in.wav").string(), (folder / "out.wav").string(),
                         "--save-preset", (folder / "out.aupreset").string()});
    ASSERT_TRUE(awaitHiddenFiles(folder, 2, run.pid())) << run.wait().err;
    ASSERT_EQ(::kill(run.pid(), GetParam()), 0);
    const QuavelleRun ended = run.wait();
    EXPECT_EQ(ended.exitCode, 128 + GetParam());
    EXPECT_EQ(ended.err, "quavelle: interrupted\n");
    EXPECT_EQ(folder.names(), std::set<std::string>{"in.wav"});
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
} // namespace Quavelle::Host
