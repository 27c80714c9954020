#pragma once

#include "host/OutputFormat.h"
#include "host/SampleQuantizer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Quavelle::Host {

class AtomicOutputFile;

// Writes float slices into an output file in the chosen format. Integer samples are rounded,
// dithered when asked and clipped at full scale, and a sample that is not a number becomes 0;
// float samples are stored as they are.
//
// No more than `frameLimit` frames are written (the most the format holds, or less): one more is
// a HostError that names the limit, and the output is not finished. A finished file is read back
// and its header has to say what was written.
class AudioFileWriter {
public:
    AudioFileWriter(AtomicOutputFile& output, const OutputFormat& format, int channels,
                    double sampleRate, bool dithered, std::int64_t frameLimit);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    void write(const float* const* channelBuffers, std::size_t frames);

    // Completes the file's headers and checks them: the frames, channels and rate a reader
    // finds must be those written. The output can be committed afterwards.
    void finish();

    // The format as written: an RF64 output that ended short of the RIFF limit is a plain WAV.
    const OutputFormat& format() const { return format_; }

    // Integer samples clipped so far; always 0 for float output.
    std::uint64_t clippedSamples() const { return quantizer_ ? quantizer_->clippedSamples() : 0; }

    // Samples written so far that were not numbers (NaN), in any format.
    std::uint64_t notANumberSamples() const { return notANumber_; }

private:
    // Frame by frame into `out`, each sample through `convert`.
    template <class Sample, class Convert>
    void interleave(std::vector<Sample>& out, const float* const* channelBuffers,
                    std::size_t frames, Convert convert);

    // Reads the finished file's header back; HostError when it is not what was written.
    void checkHeader();

    AtomicOutputFile& output_;
    SNDFILE* file_ = nullptr;
    OutputFormat format_;
    int channelCount_;
    int sampleRate_;
    std::int64_t frameLimit_;
    std::int64_t written_ = 0;
    std::optional<SampleQuantizer> quantizer_;
    std::vector<float> floats_;
    std::vector<short> shorts_;
    std::vector<int> ints_;
    std::uint64_t notANumber_ = 0;
};

} // namespace Quavelle::Host
