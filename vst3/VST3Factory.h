#pragma once

#include "vst3/interfaces/PluginFactory.h"

#include <atomic>

namespace Quavelle::VST3 {

// The module's factory: the classes of PluginClasses, described in the format's records and
// made on request. One for the life of the module: a host's references keep count, and none
// deletes it. Any thread.
class VST3Factory final : public IPluginFactory3 {
public:
    static VST3Factory& shared();

    // FUnknown
    tresult queryInterface(const TUID iid, void** object) noexcept override;
    std::uint32_t addRef() noexcept override;
    std::uint32_t release() noexcept override;

    // IPluginFactory
    tresult getFactoryInfo(PFactoryInfo* info) noexcept override;
    std::int32_t countClasses() noexcept override;
    tresult getClassInfo(std::int32_t index, PClassInfo* info) noexcept override;
    // kNoInterface for a class it does not make or an interface the class lacks.
    tresult createInstance(FIDString cid, FIDString iid, void** object) noexcept override;

    // IPluginFactory2, IPluginFactory3
    tresult getClassInfo2(std::int32_t index, PClassInfo2* info) noexcept override;
    tresult getClassInfoUnicode(std::int32_t index, PClassInfoW* info) noexcept override;
    // The objects ask nothing of the host's context.
    tresult setHostContext(FUnknown*) noexcept override { return kResultOk; }

private:
    VST3Factory() = default;
    ~VST3Factory() = default;

    std::atomic<std::uint32_t> references_{0};
};

} // namespace Quavelle::VST3
