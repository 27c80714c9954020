/*
 * Maps sample formats from and to text: exact, case-sensitive --bits values in, display names out.
 */
#include "host/SampleFormat.h"

namespace Quavelle::Host {

std::optional<SampleFormat> parseSampleFormat(std::string_view bits) {
    if (bits == "16")
        return SampleFormat::Int16;
    if (bits == "24")
        return SampleFormat::Int24;
    if (bits == "32f")
        return SampleFormat::Float32;
    return std::nullopt;
}

std::string describeSampleFormat(SampleFormat format) {
    switch (format) {
    case SampleFormat::Int16:
        return "16-bit";
    case SampleFormat::Int24:
        return "24-bit";
    case SampleFormat::Float32:
        return "32-bit float";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

} // namespace Quavelle::Host
