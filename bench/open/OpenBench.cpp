// How long a host takes to open each plug-in binary in a fresh process: the LV2 DSP and UI
// binaries, the CLAP file and the VST3 module by dlopen and dlsym of their entry points, the
// Audio Unit through the
// platform runtime as the `quavelle` host registers it (OpenModule.cpp, OpenComponent.cpp say
// what each probe times; the clock starts just before the opening, not at the process's start).
// Each binary is timed twice: as it comes, with the libraries it brings along, and with those
// libraries already in the process (opened first, untimed), which leaves the binary's own cost:
// the difference is what its libraries cost to load and set up. Every probe is a new process;
// runs of the rows alternate, and the table gives the median and the fastest run of each.
// Asserts nothing: run it by hand.
//
//   open_bench [--runs N]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kDefaultRuns = 51;
constexpr int kWarmUpRuns = 3; // untimed: the files come into the page cache

struct Target {
    std::string binary;             // what the table calls it
    std::string how;                // how it is opened
    std::string ownFolder;          // the plug-in's bundle: what loads from inside it is its own
    std::vector<std::string> probe; // the probe program and the plug-in's arguments to it
};

struct Row {
    const Target* target;
    const char* libraries;              // what the table says of them
    std::vector<std::string> preloaded; // before the clock starts
    std::vector<double> milliseconds;
};

struct Probe {
    double milliseconds = 0.0;
    std::vector<std::string> loaded;
};

// Runs one probe in a new process; std::runtime_error when it cannot start or fails (the probe
// has said why on stderr).
Probe probe(const Target& target, const std::vector<std::string>& preload) {
    std::vector<std::string> argv = {target.probe[0]};
    for (const std::string& library : preload) {
        argv.emplace_back("--preload");
        argv.push_back(library);
    }
    argv.insert(argv.end(), target.probe.begin() + 1, target.probe.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(target.probe[0] + " failed on " + target.binary);

    Probe result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (start == 0) {
            long long ns = 0;
            std::from_chars(line.data(), line.data() + line.size(), ns);
            result.milliseconds = static_cast<double>(ns) * 1e-6;
        } else {
            result.loaded.push_back(line);
        }
    }
    return result;
}

// The libraries an opening brings along: what it loads from outside the plug-in's bundle.
std::vector<std::string> librariesOf(const Target& target) {
    std::vector<std::string> libraries;
    for (const std::string& object : probe(target, {}).loaded)
        if (object.rfind(target.ownFolder + "/", 0) != 0)
            libraries.push_back(object);
    return libraries;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string fileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

int runsFrom(int argc, char** argv) {
    if (argc == 1)
        return kDefaultRuns;
    int runs = 0;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) {
        const char* end = argv[2] + std::strlen(argv[2]);
        const auto parsed = std::from_chars(argv[2], end, runs);
        if (parsed.ec == std::errc() && parsed.ptr == end && runs > 0)
            return runs;
    }
    throw std::invalid_argument("usage: open_bench [--runs N]   (N at least 1; default 51)");
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int runs = runsFrom(argc, argv);
        const std::vector<Target> targets = {
            {"LV2 DSP binary (" + fileName(QUAVELLE_LV2_DSP) + ")",
             "dlopen + dlsym(lv2_descriptor)",
             QUAVELLE_LV2_BUNDLE,
             {QUAVELLE_OPEN_MODULE, QUAVELLE_LV2_DSP, "lv2_descriptor"}},
            {"LV2 UI binary (" + fileName(QUAVELLE_LV2_UI) + ")",
             "dlopen + dlsym(lv2ui_descriptor)",
             QUAVELLE_LV2_BUNDLE,
             {QUAVELLE_OPEN_MODULE, QUAVELLE_LV2_UI, "lv2ui_descriptor"}},
            {"CLAP plug-ins and editor (" + fileName(QUAVELLE_CLAP) + ")",
             "dlopen + dlsym(clap_entry)",
             QUAVELLE_CLAP_FOLDER,
             {QUAVELLE_OPEN_MODULE, QUAVELLE_CLAP, "clap_entry"}},
            {"VST3 plug-ins and editor (" + fileName(QUAVELLE_VST3) + ")",
             "dlopen + dlsym(GetPluginFactory)",
             QUAVELLE_VST3_BUNDLE,
             {QUAVELLE_OPEN_MODULE, QUAVELLE_VST3, "GetPluginFactory"}},
            {"Audio Unit (" + fileName(QUAVELLE_COMPONENT) + ")",
             "registered through the platform runtime",
             QUAVELLE_COMPONENT,
             {QUAVELLE_OPEN_COMPONENT, QUAVELLE_COMPONENT}},
        };

        std::vector<Row> rows;
        for (const Target& target : targets) {
            for (int i = 0; i < kWarmUpRuns; ++i)
                probe(target, {});
            std::vector<std::string> libraries = librariesOf(target);
            if (libraries.empty()) {
                rows.push_back({&target, "none", {}, {}});
            } else {
                rows.push_back({&target, "loaded with it", {}, {}});
                rows.push_back({&target, "already loaded", std::move(libraries), {}});
            }
        }
        for (int run = 0; run < runs; ++run)
            for (Row& row : rows)
                row.milliseconds.push_back(probe(*row.target, row.preloaded).milliseconds);

        std::printf("Opening each plug-in binary in a fresh process, %d runs each (ms)\n\n", runs);
        std::printf("| binary | opened by | its libraries | median | fastest |\n");
        std::printf("|---|---|---|---:|---:|\n");
        for (const Row& row : rows)
            std::printf("| %s | %s | %s | %.3f | %.3f |\n", row.target->binary.c_str(),
                        row.target->how.c_str(), row.libraries, median(row.milliseconds),
                        *std::min_element(row.milliseconds.begin(), row.milliseconds.end()));
        std::printf("\n");
        for (const Row& row : rows) {
            if (row.preloaded.empty())
                continue;
            std::string names;
            for (const std::string& library : row.preloaded)
                names += (names.empty() ? "" : ", ") + fileName(library);
            std::printf("%s brings along: %s\n", row.target->binary.c_str(), names.c_str());
        }
        return 0;
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "open_bench: %s\n", error.what());
        return 1;
    }
}
