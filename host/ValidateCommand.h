#pragma once

#include "host/Command.h"

#include <CLI/CLI.hpp>

#include <string>

namespace Quavelle::Host {

// `quavelle validate`: a conformance run over the plug-in, one line per check.
class ValidateCommand final : public Command {
public:
    explicit ValidateCommand(CLI::App& app);

    bool chosen() const override { return command->parsed(); }
    int run() override;

private:
    CLI::App* command;
    std::string pluginPath;
};

} // namespace Quavelle::Host
