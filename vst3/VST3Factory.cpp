/*
 * Tells the host which classes the module has and makes their objects. The three class-info calls
 * share classInfo, which looks the index up and passes the entry to describe or describeFully to
 * fill the record. createInstance finds a class by its ID, makes a processor when the entry has a
 * variant and a controller otherwise, and hands out the interface asked for. The factory is one
 * static object, so its reference count reports a number but does not decide its lifetime.
 */
#include "vst3/VST3Factory.h"

#include "formats/PluginIdentity.h"
#include "vst3/Guarded.h"
#include "vst3/PluginClasses.h"
#include "vst3/RefCounted.h"
#include "vst3/Utf16.h"
#include "vst3/VST3Controller.h"
#include "vst3/VST3Processor.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <string>

namespace Quavelle::VST3 {

namespace {

// The class at index, or null.
const PluginClass* classAt(std::int32_t index) {
    const auto classes = PluginClasses::all();
    // The sign is tested before the cast, which would turn -1 into a huge size. With two classes,
    // 0 and 1 give an entry and 2 gives null.
    return index >= 0 && std::size_t(index) < classes.size() ? &classes[std::size_t(index)]
                                                             : nullptr;
}

// The fields every record has.
template <class Record> void describe(const PluginClass& entry, Record& info) {
    // Clears whatever the host left in the record, so a field not set below holds its default.
    info = {};
    std::memcpy(info.cid, entry.uid.data(), sizeof(TUID));
    info.cardinality = PClassInfo::kManyInstances;
    // The field's character type picks the overload of copy: char16 gets UTF-16, char keeps UTF-8.
    // std::size counts units, not bytes, as the capacity does.
    Utf16::copy(entry.category, info.category, std::size(info.category));
    Utf16::copy(entry.name, info.name, std::size(info.name));
}

// The fields of the second and the Unicode record, in their own character types.
template <class Record> void describeFully(const PluginClass& entry, Record& info) {
    // Has to come first: describe resets the whole record and would wipe fields set before it.
    describe(entry, info);
    info.classFlags = entry.classFlags;
    Utf16::copy(entry.subCategories, info.subCategories, std::size(info.subCategories));
    Utf16::copy(Identity::kMaintainerName, info.vendor, std::size(info.vendor));
    Utf16::copy(PluginClasses::version(), info.version, std::size(info.version));
    Utf16::copy(PluginClasses::sdkVersion(), info.sdkVersion, std::size(info.sdkVersion));
}

template <class Record, class Describe>
tresult classInfo(std::int32_t index, Record* info, Describe describeRecord) noexcept {
    return guarded(kOutOfMemory, [&] {
        const PluginClass* entry = classAt(index);
        // A bad index and a null record get the same answer, before anything is written.
        if (entry == nullptr || info == nullptr)
            return kInvalidArgument;
        describeRecord(*entry, *info);
        return kResultOk;
    });
}

} // namespace

VST3Factory& VST3Factory::shared() {
    // Built on the first call; the language makes that safe when several threads arrive at once.
    static VST3Factory factory;
    return factory;
}

tresult VST3Factory::queryInterface(const TUID iid, void** object) noexcept {
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    if (offerInterface<FUnknown>(iid, this, object) ||
        offerInterface<IPluginFactory>(iid, this, object) ||
        offerInterface<IPluginFactory2>(iid, this, object) ||
        offerInterface<IPluginFactory3>(iid, this, object))
        return kResultOk;
    return kNoInterface;
}

std::uint32_t VST3Factory::addRef() noexcept {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t VST3Factory::release() noexcept {
    // Never below zero, whatever a host does; the factory lives on either way.
    std::uint32_t count = references_.load(std::memory_order_relaxed);
    // A failed exchange reloads count, so zero is tested again before each new try. On success
    // count keeps the old value: a release at 2 stores 1 and returns 1, while one at 0 stores
    // nothing and returns 0.
    while (count > 0 && !references_.compare_exchange_weak(count, count - 1))
        ;
    return count > 0 ? count - 1 : 0;
}

tresult VST3Factory::getFactoryInfo(PFactoryInfo* info) noexcept {
    if (info == nullptr)
        return kInvalidArgument;
    return guarded(kOutOfMemory, [&] {
        *info = {};
        Utf16::copy(Identity::kMaintainerName, info->vendor, std::size(info->vendor));
        Utf16::copy(Identity::kHomepage, info->url, std::size(info->url));
        Utf16::copy(std::string("mailto:") + Identity::kMaintainerEmail, info->email,
                    std::size(info->email));
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    });
}

std::int32_t VST3Factory::countClasses() noexcept {
    return guarded<std::int32_t>(0, [] { return std::int32_t(PluginClasses::all().size()); });
}

tresult VST3Factory::getClassInfo(std::int32_t index, PClassInfo* info) noexcept {
    return classInfo(index, info, describe<PClassInfo>);
}

tresult VST3Factory::getClassInfo2(std::int32_t index, PClassInfo2* info) noexcept {
    return classInfo(index, info, describeFully<PClassInfo2>);
}

tresult VST3Factory::getClassInfoUnicode(std::int32_t index, PClassInfoW* info) noexcept {
    return classInfo(index, info, describeFully<PClassInfoW>);
}

tresult VST3Factory::createInstance(FIDString cid, FIDString iid, void** object) noexcept {
    if (cid == nullptr || iid == nullptr || object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    const PluginClass* entry =
        guarded<const PluginClass*>(nullptr, [&] { return PluginClasses::find(cid); });
    if (entry == nullptr)
        return kNoInterface;
    // VST3Processor inherits FUnknown through several interfaces, so the conversion has to name
    // one of them, IComponent. The controller has a single path and converts by itself.
    FUnknown* made = nullptr;
    if (entry->variant != nullptr)
        made = static_cast<IComponent*>(VST3Processor::create(*entry->variant));
    else
        made = VST3Controller::create();
    if (made == nullptr)
        return kOutOfMemory;
    // The interface asked for holds the one reference there is, or the object goes.
    const tresult result = made->queryInterface(iid, object);
    made->release();
    return result;
}

} // namespace Quavelle::VST3
