/*
 * Parses the command line, runs the chosen subcommand and turns the outcome into an exit status.
 * The commands are built on the parser before it parses, then asked in order whether they were
 * chosen; the first that says so supplies the status through run. Usage errors end with 2 and
 * exceptions from a command with 1, each with a message on stderr.
 */
#include "host/EditorCommand.h"
#include "host/HostError.h"
#include "host/InfoCommand.h"
#include "host/InterruptCleanup.h"
#include "host/RenderCommand.h"
#include "host/ValidateCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Quavelle::Host;

int main(int argc, char** argv) {
    InterruptCleanup::install();
    CLI::App app{"quavelle: renders audio through the Quavelle chorus plug-in, describes it, "
                 "checks it and pictures its editor"};
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<RenderCommand>(app));
    commands.push_back(std::make_unique<InfoCommand>(app));
    commands.push_back(std::make_unique<ValidateCommand>(app));
    commands.push_back(std::make_unique<EditorCommand>(app));

    // CLI11 reports a help request by throwing; exit prints the text and returns 0. Both help
    // types derive from ParseError, so their handlers must come first.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "quavelle: %s (see --help)\n", error.what());
        return 2;
    }

    try {
        for (const auto& command : commands)
            if (command->chosen())
                return command->run();
        std::fprintf(stderr, "quavelle: a command is required (see --help)\n");
        return 2;
    } catch (const HostError& error) {
        std::fprintf(stderr, "quavelle: %s\n", error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quavelle: unexpected failure: %s\n", error.what());
    }
    return 1;
}
