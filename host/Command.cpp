/*
 * Registers a subcommand whose --plugin option writes straight into pluginPath_, so the object
 * must outlive parsing.
 */
#include "host/Command.h"

namespace Quavelle::Host {

Command::Command(CLI::App& app, const std::string& name, const std::string& description)
    : command_(app.add_subcommand(name, description)) {
    command_->add_option("--plugin", pluginPath_, "The plug-in bundle (default: the one built)");
}

} // namespace Quavelle::Host
