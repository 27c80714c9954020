/*
 * Turns numeric codes from the Audio Unit API into text for people to read. The functions keep no
 * state, and each result depends on the argument alone. A status or unit outside the tables here
 * still yields text holding its number, so callers need no check for unknown codes.
 */
#include "host/CodeText.h"

#include <AudioToolbox/AudioToolbox.h>

#include <cstdio>

namespace Quavelle::Host {

namespace {

// Null stands for a code without an entry; statusText tests for it and then gives the number
// alone. The other results are string literals, so the pointers stay valid.
const char* meaningOf(OSStatus status) {
    switch (status) {
    case kAudioUnitErr_InvalidProperty:
        return "property not supported";
    case kAudioUnitErr_InvalidParameter:
        return "parameter not supported";
    case kAudioUnitErr_InvalidElement:
        return "no such element";
    case kAudioUnitErr_NoConnection:
        return "no input";
    case kAudioUnitErr_FailedInitialization:
        return "could not initialize";
    case kAudioUnitErr_TooManyFramesToProcess:
        return "too many frames";
    case kAudioUnitErr_InvalidFile:
        return "invalid file";
    case kAudioUnitErr_FormatNotSupported:
        return "format not supported";
    case kAudioUnitErr_Uninitialized:
        return "not initialized";
    case kAudioUnitErr_InvalidScope:
        return "invalid scope";
    case kAudioUnitErr_PropertyNotWritable:
        return "property not writable";
    case kAudioUnitErr_InvalidPropertyValue:
        return "invalid property value";
    case kAudioUnitErr_PropertyNotInUse:
        return "property has no value";
    case kAudioUnitErr_Initialized:
        return "not allowed while initialized";
    case kAudioUnitErr_InvalidParameterValue:
        return "invalid parameter value";
    case kAudio_ParamError:
        return "bad argument";
    case kAudio_FileNotFoundError:
        return "file not found";
    default:
        return nullptr;
    }
}

} // namespace

std::string statusText(OSStatus status) {
    std::string text = std::to_string(status);
    if (const char* meaning = meaningOf(status))
        text += std::string(" (") + meaning + ")";
    return text;
}

std::string fourCharText(UInt32 code) {
    std::string text;
    // Takes the highest byte first, so 0x61756678 reads "aufx" whatever the byte order of the
    // machine.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char c = static_cast<unsigned char>(code >> shift);
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            // An escape takes four characters and a NUL, as in \x00 for a zero byte, so eight
            // bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

std::string parameterUnitText(UInt32 unit) {
    switch (unit) {
    case kAudioUnitParameterUnit_Generic:
        return "Generic";
    case kAudioUnitParameterUnit_Indexed:
        return "Indexed";
    case kAudioUnitParameterUnit_Boolean:
        return "Boolean";
    case kAudioUnitParameterUnit_Percent:
        return "Percent";
    case kAudioUnitParameterUnit_Seconds:
        return "Seconds";
    case kAudioUnitParameterUnit_Hertz:
        return "Hertz";
    case kAudioUnitParameterUnit_Decibels:
        return "Decibels";
    case kAudioUnitParameterUnit_LinearGain:
        return "LinearGain";
    case kAudioUnitParameterUnit_Milliseconds:
        return "Milliseconds";
    case kAudioUnitParameterUnit_Ratio:
        return "Ratio";
    default:
        // Keeps a unit without a case above recognisable in the output.
        return "unit " + std::to_string(unit);
    }
}

// The first part takes all of the upper 16 bits and the other two a byte each, all printed in
// decimal: 0x00010A00 gives "1.10.0".
std::string versionText(UInt32 version) {
    return std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xFF) + "." +
           std::to_string(version & 0xFF);
}

} // namespace Quavelle::Host
