#include "host/RenderCommand.h"

#include "host/AtomicOutputFile.h"
#include "host/AudioFileReader.h"
#include "host/AudioFileWriter.h"
#include "host/CodeText.h"
#include "host/DemoSignal.h"
#include "host/HostError.h"
#include "host/OutputFormat.h"
#include "host/ParameterResolver.h"
#include "host/PluginHost.h"
#include "host/PresetFile.h"
#include "host/ProgressBar.h"
#include "host/UnitRenderer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace Quavelle::Host {

namespace {

// Two names for one file: the same inode when both exist (links included), else the same
// absolute path.
bool sameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    const auto canonicalA = std::filesystem::weakly_canonical(a, error);
    const auto canonicalB = std::filesystem::weakly_canonical(b, error);
    return !error && canonicalA == canonicalB;
}

std::unique_ptr<AudioSource> openSource(const std::optional<std::string>& input) {
    if (!input)
        return std::make_unique<DemoSignal>();
    auto file = std::make_unique<AudioFileReader>(*input);
    if (file->channels() < 1 || file->channels() > 2)
        throw HostError("'" + *input + "' has " + std::to_string(file->channels()) +
                        " channels; only mono and stereo files can be rendered");
    return file;
}

} // namespace

RenderCommand::RenderCommand(CLI::App& app)
    : Command(app, "render",
              "Render an audio file through the plug-in (without IN: a built-in demo of "
              "two strummed chords, 4 s of 48 kHz stereo)") {
    command->add_option("paths", paths, "[IN] OUT: WAV, AIFF or FLAC files")
        ->required()
        ->expected(1, 2);
    command
        ->add_option("--param", assignments,
                     "Set a parameter, by name (any case) or ID: rate=2, 0=2 (repeatable)")
        ->allow_extra_args(false)
        ->take_all();
    command->add_option("--preset", presetPath, "Load an .aupreset file before any --param");
    command->add_option("--save-preset", savePresetPath,
                        "Write the parameters, once set, as an .aupreset file");
    command->add_flag("--bypass", bypass, "Render with the effect bypassed");
    command->add_option("--block", block, "Frames per render slice")
        ->check(CLI::Range(1u, kMaximumBlock))
        ->capture_default_str();
    command->add_option("--bits", bits, "Output samples (default: those of IN)")
        ->check(CLI::IsMember({"16", "24", "32f"}));
    command->add_flag("--no-dither", noDither, "Write 16-bit output without TPDF dither");
    command->add_flag("--stereo", stereo, "Render a mono input as stereo (on both channels)");
}

int RenderCommand::run() {
    const std::optional<std::string> input =
        paths.size() == 2 ? std::optional<std::string>(paths[0]) : std::nullopt;
    const std::string output = paths.back();

    const std::unique_ptr<AudioSource> source = openSource(input);
    const OutputFormat format = OutputFormat::choose(
        output, bits.empty() ? std::nullopt : parseSampleFormat(bits), source->nativeFormat());
    if (input && sameFile(output, *input))
        throw HostError("the output '" + output + "' is the input file");
    if (sameFile(output, presetPath))
        throw HostError("the output '" + output + "' is the preset file");
    if (sameFile(output, savePresetPath))
        throw HostError("the output '" + output + "' is also the --save-preset file");
    if (input && sameFile(savePresetPath, *input))
        throw HostError("--save-preset '" + savePresetPath + "' is the input file");

    const PluginHost plugin = PluginHost::forOption(pluginPath);
    UnitHandle unit = plugin.open();
    const int channels = stereo ? 2 : source->channels();
    UnitRenderer renderer(unit, channels, source->sampleRate(), block);

    if (!presetPath.empty())
        PresetFile::read(presetPath, plugin.description()).applyTo(unit);
    const ParameterResolver resolver(unit.parameters());
    for (const std::string& assignment : assignments) {
        const ParameterSetting setting = resolver.resolve(assignment);
        unit.setParameter(setting.id, setting.value, "the plug-in refuses " + setting.name);
    }
    if (bypass)
        unit.setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, UInt32(1),
                         "the plug-in cannot be bypassed");

    std::optional<AtomicOutputFile> presetOutput;
    if (!savePresetPath.empty()) {
        presetOutput.emplace(savePresetPath);
        PresetFile::capture(unit, std::filesystem::path(savePresetPath).stem().string())
            .writeTo(*presetOutput);
    }

    unit.initialize();
    AtomicOutputFile audioOutput(output);
    AudioFileWriter writer(audioOutput, format, channels, source->sampleRate(), !noDither);

    std::vector<std::vector<float>> in(2, std::vector<float>(block));
    std::vector<std::vector<float>> out(2, std::vector<float>(block));
    float* inPointers[2] = {in[0].data(), in[1].data()};
    float* outPointers[2] = {out[0].data(), out[1].data()};
    const double seconds = static_cast<double>(source->frames()) / source->sampleRate();
    ProgressBar progress(stderr, source->frames(), ProgressBar::wanted(stderr, seconds));
    std::int64_t done = 0;
    while (const std::size_t frames = source->read(inPointers, block)) {
        if (channels == 2 && source->channels() == 1)
            std::copy_n(in[0].begin(), frames, in[1].begin());
        const OSStatus status = renderer.render(inPointers, outPointers, UInt32(frames));
        if (status != noErr)
            throw HostError("rendering failed at frame " + std::to_string(done) + ": " +
                            statusText(status));
        writer.write(outPointers, frames);
        done += static_cast<std::int64_t>(frames);
        progress.update(done);
    }
    progress.finish();
    writer.finish();
    audioOutput.commit();
    if (presetOutput)
        presetOutput->commit();

    std::printf("wrote %s: %.2f s, %s, %.0f Hz, %s\n", output.c_str(), seconds,
                channels == 1 ? "mono" : "stereo", source->sampleRate(), format.describe().c_str());
    if (writer.clippedSamples() > 0)
        std::fprintf(stderr, "quavelle: %llu samples clipped in '%s'\n",
                     static_cast<unsigned long long>(writer.clippedSamples()), output.c_str());
    return 0;
}

} // namespace Quavelle::Host
