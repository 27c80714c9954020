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
    std::vector<std::string> paths_;
    std::vector<std::string> assignments_;
    std::string presetPath_;
    std::string savePresetPath_;
    std::string bits_;
    std::string tail_;
    unsigned block_ = kDefaultBlock;
    bool bypass_ = false;
    bool noDither_ = false;
    bool stereo_ = false;
    bool allowTruncated_ = false;
};

} // namespace Quavelle::Host
