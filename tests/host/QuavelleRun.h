#pragma once

#include <string>
#include <vector>

namespace Quavelle::Host {

// What one run of the built `quavelle` command did.
struct QuavelleRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built `quavelle` with the arguments, capturing both streams.
QuavelleRun runQuavelle(const std::vector<std::string>& arguments);

} // namespace Quavelle::Host
