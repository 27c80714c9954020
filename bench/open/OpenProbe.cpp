/*
 * Times one opening between two listings of the process's loaded objects, and reports the
 * difference as what the opening brought in. Preloads come before the first listing, so whatever
 * they pull in is neither timed nor reported. Results go to stdout and messages to stderr, which
 * keeps the output readable by the parent; a failure returns before anything is printed there.
 */
#include "bench/open/OpenProbe.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Quavelle::Bench {

namespace {

std::vector<std::string> loadedObjects() {
    std::vector<std::string> objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            // Requiring a leading slash drops entries without a full path, such as the main
            // program, whose name is empty.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
            // A nonzero return would end the walk at this object.
            return 0;
        },
        &objects);
    return objects;
}

} // namespace

int OpenProbe::run(int argc, char** argv, int pluginArguments, const char* usage,
                   const Open& open) {
    int first = 1;
    while (first + 1 < argc && std::strcmp(argv[first], "--preload") == 0) {
        if (dlopen(argv[first + 1], RTLD_NOW | RTLD_LOCAL) == nullptr) {
            std::fprintf(stderr, "%s: %s\n", argv[0], dlerror());
            return 1;
        }
        first += 2;
    }
    if (argc - first != pluginArguments) {
        std::fprintf(stderr, "usage: %s [--preload LIBRARY]... %s\n", argv[0], usage);
        return 2;
    }

    const std::vector<std::string> before = loadedObjects();
    const auto start = std::chrono::steady_clock::now();
    const std::string problem = open(argv + first);
    // Read before the result is checked or printed, so neither adds to the time.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], problem.c_str());
        return 1;
    }
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
    for (const std::string& object : loadedObjects())
        if (std::find(before.begin(), before.end(), object) == before.end())
            std::printf("%s\n", object.c_str());
    return 0;
}

} // namespace Quavelle::Bench
