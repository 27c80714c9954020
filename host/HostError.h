#pragma once

#include <stdexcept>
#include <string>

namespace Quavelle::Host {

// A failure the tool reports to the user as one line, "quavelle: <what>", with a non-zero exit.
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace Quavelle::Host
