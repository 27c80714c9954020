#pragma once

namespace Quavelle::Host {

// One `quavelle` subcommand. Each adds itself and its options to the command line in its
// constructor; main runs the one that was chosen.
class Command {
public:
    virtual ~Command() = default;

    virtual bool chosen() const = 0;

    // The exit status; failures are thrown as HostError.
    virtual int run() = 0;
};

} // namespace Quavelle::Host
