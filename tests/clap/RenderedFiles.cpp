/*
 * Gives a test its own temporary folder, runs a command-line tool in it through the shell, and
 * moves float samples between sound files and one vector per channel with libsndfile. The folder
 * is made on construction and removed on destruction. An empty folder path means it could not be
 * made, and then no command runs and nothing is removed.
 */
#include "RenderedFiles.h"

#include <sndfile.h>

#include <cstdlib>
#include <string>

namespace Quavelle::Test {

RenderedFiles::RenderedFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quavelle-clap-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern is a writable string and holds the real
    // name afterwards.
    if (mkdtemp(pattern.data()) != nullptr)
        folder_ = pattern;
}

RenderedFiles::~RenderedFiles() {
    // With an error code remove_all reports a failed deletion instead of throwing out of the
    // destructor.
    std::error_code ignored;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ignored);
}

bool RenderedFiles::quavelle(const std::string& arguments) const {
    // The folder and tool paths are quoted against spaces; the arguments are not, so the shell
    // splits them into words.
    const std::string command =
        "cd '" + folder_.string() + "' && '" QUAVELLE_TOOL "' " + arguments + " >/dev/null";
    return !folder_.empty() && std::system(command.c_str()) == 0;
}

std::optional<Channels> RenderedFiles::read(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr)
        return std::nullopt;
    std::vector<float> interleaved(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t read = sf_readf_float(sound, interleaved.data(), info.frames);
    sf_close(sound);
    if (read != info.frames)
        return std::nullopt;
    Channels channels(std::size_t(info.channels), std::vector<float>(std::size_t(info.frames)));
    // Frames are stored whole, one after another: in stereo, frame 3 of the right channel sits at
    // 3 * 2 + 1 = 7.
    for (std::size_t f = 0; f < std::size_t(info.frames); ++f)
        for (std::size_t c = 0; c < channels.size(); ++c)
            channels[c][f] = interleaved[f * channels.size() + c];
    return channels;
}

bool RenderedFiles::write(const std::filesystem::path& file, const Channels& channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = int(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
    if (sound == nullptr)
        return false;
    // The first channel sets the length, so there must be at least one and the others must be no
    // shorter.
    const std::size_t frames = channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels.size(); ++c)
            interleaved[f * channels.size() + c] = channels[c][f];
    const bool whole =
        sf_writef_float(sound, interleaved.data(), sf_count_t(frames)) == sf_count_t(frames);
    // Closing comes first in the condition so that a short write still releases the file.
    return sf_close(sound) == 0 && whole;
}

} // namespace Quavelle::Test
