#pragma once

#include "vst3/interfaces/Base.h"

// The module's factory, which lists the classes a module offers and makes their objects, and
// the base of every object it makes.
namespace Quavelle::VST3 {

// The version of the format whose interfaces these declarations follow, as a class names it.
inline constexpr char kVstVersionString[] = "VST 3.7.14";

// What every component and controller is first given, and last asked to let go of.
class IPluginBase : public FUnknown {
public:
    // context: the host's, to ask for its interfaces; it may be null.
    virtual tresult initialize(FUnknown* context) noexcept = 0;
    virtual tresult terminate() noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

protected:
    ~IPluginBase() = default;
};

struct PFactoryInfo {
    enum Flags : std::int32_t {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    static constexpr int kURLSize = 256;
    static constexpr int kEmailSize = 128;
    static constexpr int kNameSize = 64;

    char vendor[kNameSize];
    char url[kURLSize];
    char email[kEmailSize];
    std::int32_t flags;
};

struct PClassInfo {
    // Any number of objects of the class.
    static constexpr std::int32_t kManyInstances = 0x7FFFFFFF;
    static constexpr int kCategorySize = 32;
    static constexpr int kNameSize = 64;

    TUID cid;
    std::int32_t cardinality;
    char category[kCategorySize];
    char name[kNameSize];
};

struct PClassInfo2 {
    static constexpr int kVendorSize = 64;
    static constexpr int kVersionSize = 64;
    static constexpr int kSubCategoriesSize = 128;

    TUID cid;
    std::int32_t cardinality;
    char category[PClassInfo::kCategorySize];
    char name[PClassInfo::kNameSize];
    std::uint32_t classFlags;
    // "|"-separated, e.g. "Fx|Modulation".
    char subCategories[kSubCategoriesSize];
    char vendor[kVendorSize];
    char version[kVersionSize];
    char sdkVersion[kVersionSize];
};

// PClassInfo2 with its texts in UTF-16.
struct PClassInfoW {
    TUID cid;
    std::int32_t cardinality;
    char category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    std::uint32_t classFlags;
    char subCategories[PClassInfo2::kSubCategoriesSize];
    char16 vendor[PClassInfo2::kVendorSize];
    char16 version[PClassInfo2::kVersionSize];
    char16 sdkVersion[PClassInfo2::kVersionSize];
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) noexcept = 0;
    virtual std::int32_t countClasses() noexcept = 0;
    virtual tresult getClassInfo(std::int32_t index, PClassInfo* info) noexcept = 0;
    // cid: a class's identifier, iid: the interface wanted of the new object.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** object) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(std::int32_t index, PClassInfo2* info) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(std::int32_t index, PClassInfoW* info) noexcept = 0;
    // The host's context, before it makes any object; on Linux a host may offer its run loop
    // through it.
    virtual tresult setHostContext(FUnknown* context) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

protected:
    ~IPluginFactory3() = default;
};

// The layouts the format fixes, as GCC lays these records out on 64-bit Linux.
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(PClassInfoW) == 696);

} // namespace Quavelle::VST3
