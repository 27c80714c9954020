#pragma once

#include "host/Command.h"

namespace Quavelle::Host {

// `quavelle validate`: a conformance run over the plug-in, one line per check.
class ValidateCommand final : public Command {
public:
    explicit ValidateCommand(CLI::App& app);

    int run() override;
};

} // namespace Quavelle::Host
