#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace Quavelle::Host {

// One `quavelle` subcommand. Each adds itself and its options to the command line in its
// constructor; main runs the one that was chosen.
class Command {
public:
    virtual ~Command() = default;

    bool chosen() const { return command_->parsed(); }

    // The exit status; failures are thrown as HostError.
    virtual int run() = 0;

protected:
    // Adds the subcommand with the option every subcommand has, --plugin.
    Command(CLI::App& app, const std::string& name, const std::string& description);

    CLI::App* command_;
    std::string pluginPath_;
};

} // namespace Quavelle::Host
