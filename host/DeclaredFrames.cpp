/*
 * Works out the frame count a WAV or AIFF header promises, reading raw chunks through libsndfile.
 * declaredFrames chooses by container; the helpers look up a chunk by its id and decode its size
 * or its first bytes. An empty result means that the count could not be told, because of a missing
 * or short chunk, a failed read or a format not handled here, and is distinct from a count of
 * zero.
 */
#include "host/DeclaredFrames.h"

#include <sndfile.h>

#include <array>
#include <cstring>

namespace Quavelle::Host {

namespace {

// Bytes per sample of the encodings whose data chunk is a whole number of frames.
int sampleWidth(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    // Zero sends wavFrames to the fact chunk, as bytes cannot be turned into frames by division.
    default:
        return 0;
    }
}

SF_CHUNK_ITERATOR* findChunk(SNDFILE* file, const char* id) {
    SF_CHUNK_INFO wanted{};
    // The struct starts zeroed and the copy stops one short of the array, so the id stays
    // NUL-terminated for strlen below.
    std::strncpy(wanted.id, id, sizeof wanted.id - 1);
    wanted.id_size = static_cast<unsigned>(std::strlen(wanted.id));
    // Null when no chunk matches, which both callers test. The iterator belongs to the open file,
    // so nobody frees it here.
    return sf_get_chunk_iterator(file, &wanted);
}

std::optional<unsigned> chunkSize(SNDFILE* file, const char* id) {
    SF_CHUNK_ITERATOR* chunk = findChunk(file, id);
    SF_CHUNK_INFO info{};
    if (!chunk || sf_get_chunk_size(chunk, &info) != SF_ERR_NO_ERROR)
        return std::nullopt;
    return info.datalen;
}

// The first bytes of a chunk; none when it is missing or shorter.
template <std::size_t Size>
std::optional<std::array<unsigned char, Size>> chunkStart(SNDFILE* file, const char* id) {
    SF_CHUNK_ITERATOR* chunk = findChunk(file, id);
    SF_CHUNK_INFO info{};
    if (!chunk || sf_get_chunk_size(chunk, &info) != SF_ERR_NO_ERROR || info.datalen < Size)
        return std::nullopt;
    // The library reads only datalen bytes, however long the chunk.
    std::array<unsigned char, Size> bytes{};
    info.datalen = Size;
    info.data = bytes.data();
    if (sf_get_chunk_data(chunk, &info) != SF_ERR_NO_ERROR)
        return std::nullopt;
    return bytes;
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
    // Each byte is widened before the shift: as a plain int, a byte of 0x80 or more shifted by 24
    // would run into the sign bit.
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

std::uint32_t littleEndian32(const unsigned char* bytes) {
    return std::uint32_t(bytes[3]) << 24 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[0]);
}

std::optional<std::int64_t> aiffFrames(SNDFILE* file) {
    // COMM: channels (2 bytes), then the frame count (4 bytes, big-endian).
    const auto common = chunkStart<6>(file, "COMM");
    if (!common)
        return std::nullopt;
    // Skips the two channel bytes. The unsigned 32-bit count widens to 64 bits, so a large one
    // does not turn negative.
    return bigEndian32(common->data() + 2);
}

std::optional<std::int64_t> wavFrames(SNDFILE* file, const SF_INFO& info) {
    if (const int width = sampleWidth(info.format & SF_FORMAT_SUBMASK)) {
        const auto bytes = chunkSize(file, "data");
        if (!bytes)
            return std::nullopt;
        // A frame holds one sample for each channel: with 16-bit stereo that is 4 bytes, so 176400
        // bytes make 44100 frames. The division drops an incomplete frame at the end.
        return std::int64_t(*bytes) / (std::int64_t(width) * info.channels);
    }
    // Compressed samples: the fact chunk holds the frame count (little-endian, as in RIFF).
    if ((info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG)
        return std::nullopt;
    const auto fact = chunkStart<4>(file, "fact");
    if (!fact)
        return std::nullopt;
    return littleEndian32(fact->data());
}

} // namespace

std::optional<std::int64_t> declaredFrames(SNDFILE* file, const SF_INFO& info) {
    // Keeps a channel count of zero away from the division in wavFrames.
    if (info.channels < 1)
        return std::nullopt;
    switch (info.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_AIFF:
        return aiffFrames(file);
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        return wavFrames(file, info);
    default:
        return std::nullopt;
    }
}

} // namespace Quavelle::Host
