#pragma once

#include "PluginInstance.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Quavelle::Test {

// Files the built `quavelle` renders, in a temporary folder of the test program's own that goes
// with the object: the demo as a stereo and a mono input, and renders through the Audio Unit.
class RenderedFiles {
public:
    RenderedFiles();
    ~RenderedFiles();
    RenderedFiles(const RenderedFiles&) = delete;
    RenderedFiles& operator=(const RenderedFiles&) = delete;

    std::filesystem::path path(const std::string& name) const { return folder_ / name; }
    // Runs `quavelle ARGUMENTS` in the folder; false when it fails.
    bool quavelle(const std::string& arguments) const;
    // The samples of a 32-bit float file, channel by channel; nothing when it cannot be read.
    static std::optional<Channels> read(const std::filesystem::path& file);
    static bool write(const std::filesystem::path& file, const Channels& channels, int rate);

private:
    std::filesystem::path folder_;
};

} // namespace Quavelle::Test
