#pragma once

#include "host/Command.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace Quavelle::Host {

// `quavelle editor --png FILE ...`: opens the plug-in's editor as a host does, optionally
// switches it to advanced mode with a click on its toggle, sets parameters through the host
// API, drags knobs, lets the editor catch up with the unit, and writes a picture of it.
class EditorCommand final : public Command {
public:
    static constexpr double kMinimumScale = 0.25;
    static constexpr double kDefaultScale = 2;
    static constexpr double kMaximumScale = 8;

    explicit EditorCommand(CLI::App& app);

    int run() override;

private:
    std::string pngPath_;
    std::vector<std::string> assignments_;
    std::vector<std::string> drags_;
    double scale_ = kDefaultScale;
    bool advanced_ = false;
};

} // namespace Quavelle::Host
