/*
 * Declares how a host discovers a component's buses, switches them and the component on, and saves
 * or restores its state. Buses are addressed by media type, direction and index together, and
 * BusInfo carries the description of one back to the host.
 */
#pragma once

#include "vst3/interfaces/PluginFactory.h"
#include "vst3/interfaces/Stream.h"

#include <cstddef>

// The component: the part of a plug-in that processes, with its buses and its state.
namespace Quavelle::VST3 {

using MediaType = std::int32_t;
using BusDirection = std::int32_t;
using BusType = std::int32_t;
using IoMode = std::int32_t;
inline constexpr std::size_t kString128Size = 128;
using String128 = char16[kString128Size];

// kNumMediaTypes is 2, the count of the types before it, and not a type a bus can have.
enum MediaTypes : MediaType { kAudio = 0, kEvent, kNumMediaTypes };
enum BusDirections : BusDirection { kInput = 0, kOutput };
enum BusTypes : BusType { kMain = 0, kAux };

// The category of a component's class in the factory.
inline constexpr char kVstAudioEffectClass[] = "Audio Module Class";

// The name takes 128 two-byte units, 256 bytes; with five 4-byte fields that makes 276, without
// padding.
struct BusInfo {
    enum BusFlags : std::uint32_t { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };

    MediaType mediaType;
    BusDirection direction;
    std::int32_t channelCount;
    String128 name;
    BusType busType;
    std::uint32_t flags;
};

struct RoutingInfo {
    MediaType mediaType;
    std::int32_t busIndex;
    std::int32_t channel;
};

class IComponent : public IPluginBase {
public:
    // A TUID parameter decays to a plain char pointer, so the caller must supply room for all
    // sixteen bytes.
    virtual tresult getControllerClassId(TUID classId) noexcept = 0;
    virtual tresult setIoMode(IoMode mode) noexcept = 0;
    virtual std::int32_t getBusCount(MediaType type, BusDirection direction) noexcept = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection direction, std::int32_t index,
                               BusInfo& bus) noexcept = 0;
    virtual tresult getRoutingInfo(RoutingInfo& in, RoutingInfo& out) noexcept = 0;
    virtual tresult activateBus(MediaType type, BusDirection direction, std::int32_t index,
                                TBool state) noexcept = 0;
    virtual tresult setActive(TBool state) noexcept = 0;
    // The stream that getState writes is read back here and also by the controller's
    // setComponentState, so a change of format concerns both readers.
    virtual tresult setState(IBStream* state) noexcept = 0;
    virtual tresult getState(IBStream* state) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

protected:
    ~IComponent() = default;
};

static_assert(sizeof(BusInfo) == 276);
static_assert(sizeof(RoutingInfo) == 12);

} // namespace Quavelle::VST3
