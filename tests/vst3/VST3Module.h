#pragma once

#include "Ref.h"
#include "vst3/interfaces/PluginFactory.h"

#include <filesystem>
#include <string>

namespace Quavelle::Test {

// A VST3 bundle loaded as a host loads it: its binary Contents/<uname -m>-linux/<name>.so
// opened, ModuleEntry called with its handle, the factory taken; the factory released,
// ModuleExit called and the binary closed with the object.
class VST3Module {
public:
    explicit VST3Module(const std::filesystem::path& bundle);
    ~VST3Module();
    VST3Module(const VST3Module&) = delete;
    VST3Module& operator=(const VST3Module&) = delete;

    // Empty when loaded; otherwise what went wrong.
    const std::string& error() const { return error_; }
    VST3::IPluginFactory3* factory() const { return factory_.get(); }
    void* symbol(const char* name) const;

    // A new object of the class, as its interface I, or an empty Ref.
    template <class I> Ref<I> create(const VST3::Uid& cid) const {
        void* object = nullptr;
        if (!factory_ || factory_->createInstance(cid.data(), I::kIID.data(), &object) != 0)
            return {};
        return Ref<I>::adopt(static_cast<I*>(object));
    }

    // The binary's path in a bundle, as a host finds it.
    static std::filesystem::path binaryOf(const std::filesystem::path& bundle);

private:
    void* handle_ = nullptr;
    bool entered_ = false;
    Ref<VST3::IPluginFactory3> factory_;
    std::string error_;
};

} // namespace Quavelle::Test
