#pragma once

#include "host/Command.h"

namespace Quavelle::Host {

// `quavelle info`: the component's description and its parameters, as the unit reports them.
class InfoCommand final : public Command {
public:
    explicit InfoCommand(CLI::App& app);

    int run() override;
};

} // namespace Quavelle::Host
