// open_bench's probe for the Audio Unit, opened as the `quavelle` host opens it: through the
// platform runtime, which this program links as a host links the system's frameworks, so it
// is in the process before the clock starts. Timed: the bundle's URL, then its registration,
// which reads Contents/Info.plist, dlopens the executable and resolves the factory it names.
//
//   open_component [--preload LIBRARY]... BUNDLE
#include "bench/open/OpenProbe.h"

#include <AudioToolbox/AudioComponentBundle.h>
#include <CoreFoundation/CFRef.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
    return Quavelle::Bench::OpenProbe::run(argc, argv, 1, "BUNDLE", [](char** arguments) {
        const char* path = arguments[0];
        const CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
                                      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path),
                                      static_cast<CFIndex>(std::strlen(path)), true),
                                  kCFAdopt);
        UInt32 count = 0;
        const OSStatus status = QAudioComponentRegisterBundle(url.get(), &count);
        if (status != noErr)
            return "the bundle " + std::string(path) + " did not register: status " +
                   std::to_string(status);
        if (count == 0)
            return "the bundle " + std::string(path) + " provides no component";
        return std::string();
    });
}
