#pragma once

#include "host/Command.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace Quavelle::Host {

// `quavelle render [IN] OUT ...`: renders a file, or the demo signal, through the plug-in.
class RenderCommand final : public Command {
public:
    static constexpr unsigned kDefaultBlock = 512;
    static constexpr unsigned kMaximumBlock = 65536;

    explicit RenderCommand(CLI::App& app);

    int run() override;

private:
    std::vector<std::string> paths;
    std::vector<std::string> assignments;
    std::string presetPath;
    std::string savePresetPath;
    std::string bits;
    unsigned block = kDefaultBlock;
    bool bypass = false;
    bool noDither = false;
    bool stereo = false;
};

} // namespace Quavelle::Host
