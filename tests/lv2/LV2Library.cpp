/*
 * Keeps a shared library loaded for the object's lifetime, resolving its undefined functions at
 * opening and storing dlerror's text if that fails.
 */
#include "LV2Library.h"

#include <dlfcn.h>

namespace Quavelle::Test {

LV2Library::LV2Library(const std::filesystem::path& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        error_ = dlerror();
}

LV2Library::~LV2Library() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

void* LV2Library::symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

} // namespace Quavelle::Test
