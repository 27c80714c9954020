#pragma once

#include <MacTypes.h>

#include <stdexcept>

namespace ausdk {

// Carries a status code through the SDK's C++ code; the dispatch layer turns it back into the
// OSStatus the host receives, so it never crosses the C API.
class AUException : public std::runtime_error {
public:
    explicit AUException(OSStatus err) : std::runtime_error("Audio Unit status"), mError(err) {}

    OSStatus mError;
};

[[noreturn]] inline void Throw(OSStatus err) {
    throw AUException(err);
}

// Same as Throw; kept apart because callers use it for expected, routine refusals.
[[noreturn]] inline void ThrowQuiet(OSStatus err) {
    throw AUException(err);
}

inline void ThrowExceptionIf(bool condition, OSStatus err) {
    if (condition) {
        Throw(err);
    }
}

inline void ThrowQuietIf(bool condition, OSStatus err) {
    if (condition) {
        ThrowQuiet(err);
    }
}

} // namespace ausdk
