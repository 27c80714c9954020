// open_bench's probe for a plain shared object, opened as an LV2 host opens a plug-in binary:
// dlopen (RTLD_NOW | RTLD_LOCAL, as lilv and the platform runtime do) and dlsym of its entry
// point, timed together.
//
//   open_module [--preload LIBRARY]... FILE SYMBOL
#include "bench/open/OpenProbe.h"

#include <dlfcn.h>

int main(int argc, char** argv) {
    return Quavelle::Bench::OpenProbe::run(argc, argv, 2, "FILE SYMBOL", [](char** arguments) {
        void* handle = dlopen(arguments[0], RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return std::string(dlerror());
        if (dlsym(handle, arguments[1]) == nullptr)
            return std::string("no symbol ") + arguments[1] + " in " + arguments[0];
        return std::string();
    });
}
