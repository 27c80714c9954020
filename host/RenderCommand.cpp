/*
 * Renders audio from a file or the built-in demo through the plug-in and writes the result,
 * optionally with a preset file. run() first rejects clashing paths and opens the temporary
 * outputs, then sizes the format, sets up the unit (preset, then parameters, then bypass) and
 * initializes it. Audio then moves slice by slice: the source fills SliceLoop's input buffers, the
 * unit renders into its output buffers and the writer takes them from there, with renderTail
 * carrying on over the same buffers after the input ends. Targets are replaced only at the end, so
 * a HostError during rendering leaves them as they were.
 */
#include "host/RenderCommand.h"

#include "host/AtomicOutputFile.h"
#include "host/AudioFileReader.h"
#include "host/AudioFileWriter.h"
#include "host/CodeText.h"
#include "host/DemoSignal.h"
#include "host/FactoryPresetList.h"
#include "host/HostError.h"
#include "host/InterruptCleanup.h"
#include "host/OutputFormat.h"
#include "host/ParameterResolver.h"
#include "host/PluginHost.h"
#include "host/PresetFile.h"
#include "host/ProgressBar.h"
#include "host/TailGate.h"
#include "host/TailLength.h"
#include "host/UnitRenderer.h"

#include <algorithm>
#include <cmath>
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
    // An option that was not given arrives as an empty string and must clash with nothing.
    if (a.empty() || b.empty())
        return false;
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    const auto canonicalA = std::filesystem::weakly_canonical(a, error);
    const auto canonicalB = std::filesystem::weakly_canonical(b, error);
    return !error && canonicalA == canonicalB;
}

std::unique_ptr<AudioSource> openSource(const std::optional<std::string>& input,
                                        bool allowTruncated) {
    if (!input)
        return std::make_unique<DemoSignal>();
    return std::make_unique<AudioFileReader>(*input, allowTruncated
                                                         ? AudioFileReader::Truncated::Allowed
                                                         : AudioFileReader::Truncated::Refused);
}

void warn(const std::string& what) {
    std::fprintf(stderr, "quavelle: %s\n", what.c_str());
}

// One slice at a time through the unit, from input buffers into output buffers.
class SliceLoop {
public:
    // Both channels get a buffer even for a mono render, so both pointers are valid. The pointers
    // aim into this object's own vectors: a copy would still point at the original's buffers, and
    // in_ and out_ must stay declared before them to be built first.
    SliceLoop(UnitRenderer& renderer, int channels, unsigned block)
        : renderer_(renderer), channels_(channels), in_(2, std::vector<float>(block)),
          out_(2, std::vector<float>(block)), inPointers_{in_[0].data(), in_[1].data()},
          outPointers_{out_[0].data(), out_[1].data()} {}

    float* const* input() { return inPointers_; }
    const float* const* output() const { return outPointers_; }

    // Renders `frames` frames of the input, a mono source's on both sides of a stereo unit.
    void render(std::size_t frames, int sourceChannels) {
        // A mono source supplies only the first channel; without the copy the second would not
        // carry the input.
        if (channels_ == 2 && sourceChannels == 1)
            std::copy_n(in_[0].begin(), frames, in_[1].begin());
        const OSStatus status = renderer_.render(inPointers_, outPointers_, UInt32(frames));
        if (status != noErr)
            throw HostError("rendering failed at frame " + std::to_string(rendered_) + ": " +
                            statusText(status));
        // Counted after success, so the message above names the first frame of the slice that
        // failed: with 512-frame slices, a failure in the third reports frame 1024.
        rendered_ += static_cast<std::int64_t>(frames);
    }

    void silenceInput() {
        for (auto& channel : in_)
            std::fill(channel.begin(), channel.end(), 0.0f);
    }

private:
    UnitRenderer& renderer_;
    int channels_;
    std::vector<std::vector<float>> in_;
    std::vector<std::vector<float>> out_;
    float* inPointers_[2];
    float* outPointers_[2];
    std::int64_t rendered_ = 0;
};

// The frames a render writes: at least the input and a fixed tail, at most the input and the
// longest tail; without end for an input of unknown length.
struct RenderLength {
    std::int64_t least = 0;
    std::int64_t most = 0;
};

// For 480000 input frames and a longest tail of 96000, a fixed tail gives 576000 for both bounds,
// while one that runs until silence gives 480000 to 576000. An input of unknown length may turn
// out empty, so least is then the fixed tail alone, or 0.
RenderLength renderLength(const AudioSource& source, const TailLength& tail) {
    const std::int64_t input = source.frames();
    const std::int64_t longest = tail.maximumFrames(source.sampleRate());
    if (input == AudioFileReader::kUnknownLength)
        return {tail.untilSilent ? 0 : longest, OutputFormat::kNoLimit};
    // Compared by subtraction, because input + longest could overflow before the sum was tested.
    const std::int64_t most =
        input > OutputFormat::kNoLimit - longest ? OutputFormat::kNoLimit : input + longest;
    return {tail.untilSilent ? input : most, most};
}

// Renders the tail after the input; returns the frames written.
std::int64_t renderTail(SliceLoop& slices, const TailLength& tail, double sampleRate, int channels,
                        unsigned block, AudioFileWriter& writer) {
    // The buffers still hold the end of the input, which would otherwise be rendered again as the
    // tail.
    slices.silenceInput();
    const std::int64_t most = tail.maximumFrames(sampleRate);
    std::optional<TailGate> gate;
    if (tail.untilSilent)
        gate.emplace(channels,
                     static_cast<std::size_t>(std::ceil(TailLength::kQuietSeconds * sampleRate)),
                     TailLength::kSilence);
    std::int64_t done = 0;
    while (done < most && !(gate && gate->settled())) {
        const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(block, most - done));
        slices.render(frames, channels);
        if (gate)
            gate->take(slices.output(), frames, writer);
        else
            writer.write(slices.output(), frames);
        done += static_cast<std::int64_t>(frames);
    }
    if (!gate)
        return done;
    if (!gate->settled())
        warn("the tail was still above -100 dBFS after " +
             std::to_string(static_cast<int>(tail.seconds)) + " s; it ends there");
    // done counts frames rendered, so with a gate the result is taken from what it let through.
    return static_cast<std::int64_t>(gate->passed());
}

// A file of that name, or else the factory preset of that name.
void applyPreset(UnitHandle& unit, const std::string& presetPath,
                 const AudioComponentDescription& component) {
    const FactoryPresetList factory(unit);
    const auto preset = factory.find(presetPath);
    // An existing file takes precedence over a factory preset of the same name, so the built-in
    // one is chosen only when no such path is on disk.
    if (preset && !std::filesystem::exists(presetPath)) {
        FactoryPresetList::choose(unit, *preset);
        return;
    }
    try {
        PresetFile::read(presetPath, component).applyTo(unit);
    } catch (const HostError& error) {
        // A file that is there but cannot be used keeps its own error; the list of factory names
        // helps only when nothing of that name exists.
        if (std::filesystem::exists(presetPath))
            throw;
        throw HostError(std::string(error.what()) + ", and no factory preset has that name (" +
                        factory.names() + ")");
    }
}

} // namespace

RenderCommand::RenderCommand(CLI::App& app)
    : Command(app, "render",
              "Render an audio file through the plug-in (without IN: a built-in demo of "
              "two strummed chords, 4 s of 48 kHz stereo)") {
    command_->add_option("paths", paths_, "[IN] OUT: WAV, AIFF or FLAC files")
        ->required()
        ->expected(1, 2);
    // Each --param takes one value, so the paths after it are not swallowed as more assignments;
    // take_all keeps every repetition.
    command_
        ->add_option("--param", assignments_,
                     "Set a parameter, by name (any case) or ID: rate=2, 0=2 (repeatable)")
        ->allow_extra_args(false)
        ->take_all();
    command_->add_option("--preset", presetPath_,
                         "Load an .aupreset file, or choose a factory preset by name, before any "
                         "--param");
    command_->add_option("--save-preset", savePresetPath_,
                         "Write the parameters, once set, as an .aupreset file");
    command_->add_flag("--bypass", bypass_, "Render with the effect bypassed");
    // Zero must stay out of range: the tail loop could then render empty slices without ever
    // advancing.
    command_->add_option("--block", block_, "Frames per render slice")
        ->check(CLI::Range(1u, kMaximumBlock))
        ->capture_default_str();
    command_->add_option("--bits", bits_, "Output samples (default: those of IN)")
        ->check(CLI::IsMember({"16", "24", "32f"}));
    command_->add_flag("--no-dither", noDither_, "Write 16-bit output without TPDF dither");
    command_->add_flag("--stereo", stereo_, "Render a mono input as stereo (on both channels)");
    command_->add_option("--tail", tail_,
                         "Go on rendering silence after the input ends: SECONDS, or auto (until "
                         "the output falls below -100 dBFS, at most 30 s); default: no tail");
    command_->add_flag("--allow-truncated", allowTruncated_,
                       "Render what a truncated input holds, with a warning, instead of refusing "
                       "it");
}

int RenderCommand::run() {
    const TailLength tail = tail_.empty() ? TailLength{} : TailLength::parse(tail_);
    const std::optional<std::string> input =
        paths_.size() == 2 ? std::optional<std::string>(paths_[0]) : std::nullopt;
    const std::string output = paths_.back();

    if (input && sameFile(output, *input))
        throw HostError("the output '" + output + "' is the input file");
    if (sameFile(output, presetPath_))
        throw HostError("the output '" + output + "' is the preset file");
    if (sameFile(output, savePresetPath_))
        throw HostError("the output '" + output + "' is also the --save-preset file");
    // --preset and --save-preset may name the same file, since the preset is read well before the
    // saved one replaces it.
    if (input && sameFile(savePresetPath_, *input))
        throw HostError("--save-preset '" + savePresetPath_ + "' is the input file");

    // Every output is checked, and has its temporary file, before anything is rendered; none
    // replaces its target until all are complete.
    AtomicOutputFile audioOutput(output);
    std::optional<AtomicOutputFile> presetOutput;
    if (!savePresetPath_.empty())
        presetOutput.emplace(savePresetPath_);

    // After the outputs: a stream is read to its end here.
    const std::unique_ptr<AudioSource> source = openSource(input, allowTruncated_);
    const int channels = stereo_ ? 2 : source->channels();
    const RenderLength length = renderLength(*source, tail);
    // The format is settled before the unit is opened, so a container that cannot hold even the
    // shortest render fails early.
    const OutputFormat format =
        OutputFormat::choose(output, bits_.empty() ? std::nullopt : parseSampleFormat(bits_),
                             source->nativeFormat())
            .sizedFor(channels, length.least, length.most);

    const PluginHost plugin = PluginHost::forOption(pluginPath_);
    // Declared before the renderer that is built on it, so it is destroyed after it.
    UnitHandle unit = plugin.open();
    UnitRenderer renderer(unit, channels, source->sampleRate(), block_);

    // The preset goes in first, so that the assignments, sent in command-line order, override its
    // values.
    if (!presetPath_.empty())
        applyPreset(unit, presetPath_, plugin.description());
    const ParameterResolver resolver(unit.parameters());
    for (const std::string& assignment : assignments_) {
        const ParameterSetting setting = resolver.resolve(assignment);
        unit.setParameter(setting.id, setting.value, "the plug-in refuses " + setting.name);
    }
    if (bypass_)
        unit.setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, UInt32(1),
                         "the plug-in cannot be bypassed");
    // Captured once the preset and assignments are in place, and named after the file:
    // warm.aupreset is stored as warm. This fills the temporary file only.
    if (presetOutput)
        PresetFile::capture(unit, std::filesystem::path(savePresetPath_).stem().string())
            .writeTo(*presetOutput);

    unit.initialize();
    AudioFileWriter writer(audioOutput, format, channels, source->sampleRate(), !noDither_,
                           format.frameLimit(channels));
    SliceLoop slices(renderer, channels, block_);
    const double inputSeconds = static_cast<double>(source->frames()) / source->sampleRate();
    ProgressBar progress(stderr, source->frames(), ProgressBar::wanted(stderr, inputSeconds));
    std::int64_t written = 0;
    // read returns the number of frames it delivered, and 0 ends the loop; a short slice is
    // rendered and written at its real length.
    while (const std::size_t frames = source->read(slices.input(), block_)) {
        slices.render(frames, source->channels());
        writer.write(slices.output(), frames);
        written += static_cast<std::int64_t>(frames);
        progress.update(written);
    }
    progress.finish();
    written += renderTail(slices, tail, source->sampleRate(), channels, block_, writer);
    // The writer must complete the audio before its output file is finished. Both outputs are
    // finished before either is committed, so a failure to complete one leaves both targets alone.
    writer.finish();
    audioOutput.finish();
    if (presetOutput)
        presetOutput->finish();
    // Both or neither: an interruption between the two moves would keep only one.
    InterruptCleanup::deferringSignals([&] {
        audioOutput.commit();
        if (presetOutput)
            presetOutput->commit();
    });

    // written includes the tail: 192000 input frames and 48000 of tail at 48 kHz print as 5.00 s.
    // The format is asked of the writer because an RF64 file may have ended up as a plain WAV.
    std::printf("wrote %s: %.2f s, %s, %.0f Hz, %s\n", output.c_str(),
                static_cast<double>(written) / source->sampleRate(),
                channels == 1 ? "mono" : "stereo", source->sampleRate(),
                writer.format().describe().c_str());
    // The output is in place by now, so what follows are warnings and the exit code stays 0.
    if (!source->shortfall().empty())
        warn(source->shortfall() + "; rendered those");
    if (writer.clippedSamples() > 0)
        warn(std::to_string(writer.clippedSamples()) + " samples clipped in '" + output + "'");
    if (writer.notANumberSamples() > 0)
        warn(std::to_string(writer.notANumberSamples()) + " samples in '" + output +
             "' were not numbers; " +
             (format.sampleFormat == SampleFormat::Float32 ? "kept as they are" : "written as 0"));
    return 0;
}

} // namespace Quavelle::Host
