#pragma once

#include <MacTypes.h>

#include <string>

namespace Quavelle::Host {

// "-10868 (format not supported)": the code with its meaning when it is one the tool knows.
std::string statusText(OSStatus status);

// A four-character code as text, "aufx"; bytes that are not printable shown as escapes.
std::string fourCharText(UInt32 code);

// The name of an AudioUnitParameterUnit code, "Hertz"; the number for codes without one here.
std::string parameterUnitText(UInt32 unit);

// 0xMMMMmmDD as "1.2.3".
std::string versionText(UInt32 version);

} // namespace Quavelle::Host
