#pragma once

#include "host/Command.h"

#include <CLI/CLI.hpp>

#include <string>

namespace Quavelle::Host {

// `quavelle info`: the component's description and its parameters, as the unit reports them.
class InfoCommand final : public Command {
public:
    explicit InfoCommand(CLI::App& app);

    bool chosen() const override { return command->parsed(); }
    int run() override;

private:
    CLI::App* command;
    std::string pluginPath;
};

} // namespace Quavelle::Host
