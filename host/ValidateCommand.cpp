/*
 * Opens the chosen plug-in, runs the validator on it with the report going to standard output, and
 * turns the number of failures into the exit status, 0 or 1.
 */
#include "host/ValidateCommand.h"

#include "host/PluginHost.h"
#include "host/Validator.h"

#include <cstdio>

namespace Quavelle::Host {

ValidateCommand::ValidateCommand(CLI::App& app)
    : Command(app, "validate",
              "Check the plug-in the way a host relies on it (exit status 1 on a failure)") {}

int ValidateCommand::run() {
    const PluginHost plugin = PluginHost::forOption(pluginPath_);
    Validator validator(plugin, stdout);
    const int failures = validator.run();
    std::printf("%d checks, %d failed\n", validator.checksRun(), failures);
    return failures == 0 ? 0 : 1;
}

} // namespace Quavelle::Host
