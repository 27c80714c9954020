// Times `quavelle render` on a 60-second 48 kHz stereo file against plain copies of the same
// file (`quavelle render --bypass`, and `sox` when it is installed) and prints the ratios, so
// the cost of the effect and of the host's own reading, slicing and writing are both visible.
// Asserts nothing: run it by hand.

#include "tests/support/TestSignal.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Handed to posix_spawnp so that the child runs with this process's environment.
extern char** environ;

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 60;
// Odd, so the median is a run that really took place.
constexpr int kRuns = 5;

// Writes 60 x 48000 = 2,880,000 stereo frames of 24-bit PCM, with a different tone in each
// channel. If the file cannot be opened, the whole program ends, as there would be nothing to
// time.
void writeInput(const std::string& path) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "host_bench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    const std::size_t frames = std::size_t{kSeconds} * kRate;
    const std::vector<float> left =
        Quavelle::Test::partialsWithNoise(frames, {{0.4, 220.0 / kRate}});
    const std::vector<float> right =
        Quavelle::Test::partialsWithNoise(frames, {{0.4, 277.2 / kRate}});
    // libsndfile takes the channels interleaved, left then right, and sf_writef_float counts
    // frames rather than single samples.
    std::vector<float> interleaved(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

// Wall-clock seconds of one run, or a negative value when the program could not run or failed.
double timeRun(std::vector<std::string> argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    // The pointers refer into the strings of argv, which this function holds by value and which
    // outlive the spawn. The list must end with a null pointer.
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // The clock starts before the spawn and stops after the wait, so process start-up and exit are
    // part of the time.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number instead of setting errno, so anything but 0 means that
    // no child was started.
    if (spawned != 0)
        return -1.0;
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // A child ended by a signal counts as failed, just like one with a non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::chrono::duration<double>(elapsed).count();
}

double median(std::vector<std::string> argv) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const double t = timeRun(argv);
        // The first failure ends the series and is passed on as a negative value, so a missing
        // program is not tried five times.
        if (t < 0.0)
            return t;
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    // With five sorted times this is index 2, the middle one; a single slow run does not move it
    // far.
    return times[times.size() / 2];
}

} // namespace

int main() {
    // The process ID in the name keeps two benchmarks running at once out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quavelle-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string();
    const std::string out = (folder / "out.wav").string();
    writeInput(in);

    const double chorus = median({QUAVELLE_EXECUTABLE, "render", in, out});
    const double bypass = median({QUAVELLE_EXECUTABLE, "render", "--bypass", in, out});
    const double sox = median({"sox", in, out});
    // Removed before the results are checked, so a failed render leaves no files behind either.
    std::filesystem::remove_all(folder);
    // Only the two quavelle runs are required. A negative sox time just leaves out its ratios.
    if (chorus < 0.0 || bypass < 0.0) {
        std::fprintf(stderr, "host_bench: quavelle render failed\n");
        return 1;
    }

    std::printf("%d s of 48 kHz stereo, 24-bit WAV in and out; median of %d runs\n", kSeconds,
                kRuns);
    // Seconds of audio per second of run time: 0.5 s for the 60 s file prints as 120x.
    std::printf("  quavelle render            %7.3f s  (%.0fx real time)\n", chorus,
                kSeconds / chorus);
    std::printf("  quavelle render --bypass   %7.3f s  (%.0fx real time)\n", bypass,
                kSeconds / bypass);
    if (sox >= 0.0)
        std::printf("  sox (plain copy)           %7.3f s  (%.0fx real time)\n", sox,
                    kSeconds / sox);
    else
        std::printf("  sox (plain copy)           not available\n");
    // Both runs read and write the same audio, so a ratio of 3.00 means the render with the effect
    // took three times as long as the bypass.
    std::printf("ratio render / bypass:  %.2f  (the effect's own cost)\n", chorus / bypass);
    if (sox >= 0.0) {
        std::printf("ratio bypass / sox:     %.2f  (the host's overhead over a plain copy)\n",
                    bypass / sox);
        std::printf("ratio render / sox:     %.2f\n", chorus / sox);
    }
    return 0;
}
