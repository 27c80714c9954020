#pragma once

/* Quavelle's own host-side helper, not part of Apple's AudioToolbox: registers the components
   that a plug-in bundle lists, the way the system does for bundles in its search folders. */

#include <AudioToolbox/AudioComponent.h>
#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the "AudioComponents" array of the bundle's Contents/Info.plist; each entry holds
   "type", "subtype" and "manufacturer" (4-character strings or 32-bit integers), "name"
   (string), "version" (integer, 0 when absent), "factoryFunction" (the exported symbol) and
   optionally "sandboxSafe" (boolean).

   The executable is loaded here, at registration, and stays loaded for the life of the
   process, because each component is registered with its resolved factory function.

   All entries are checked before any is registered: on any failure nothing is registered.
   Statuses: kAudio_ParamError (bundleURL NULL), kAudio_FileNotFoundError (no bundle at the
   URL: no folder, or one without Contents/Info.plist), kAudioUnitErr_InvalidFile (-10871: a
   malformed Info.plist, no or malformed "AudioComponents", a malformed entry, an executable
   that does not load, a factory symbol that is not found).
   *outCount, when outCount is not NULL, receives the number registered. */
OSStatus QAudioComponentRegisterBundle(CFURLRef bundleURL, UInt32* outCount);

#ifdef __cplusplus
}
#endif
