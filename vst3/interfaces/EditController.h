#pragma once

#include "vst3/interfaces/Component.h"
#include "vst3/interfaces/ParameterChanges.h"

// The edit controller: the parameters as a host and an editor see them, and the editor's view.
namespace Quavelle::VST3 {

class IPlugView;

using UnitID = std::int32_t;
inline constexpr UnitID kRootUnitId = 0;

// The category of a controller's class in the factory.
inline constexpr char kVstComponentControllerClass[] = "Component Controller Class";
// The view a host asks createView for.
inline constexpr char kEditorViewType[] = "editor";

struct ParameterInfo {
    enum ParameterFlags : std::int32_t {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0 for a continuous value, 1 for a toggle, n for n + 1 steps.
    std::int32_t stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    std::int32_t flags;
};

// The host's side: the editor's changes go to it, each inside beginEdit and endEdit.
class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(ParamID id) noexcept = 0;
    virtual tresult performEdit(ParamID id, ParamValue normalized) noexcept = 0;
    virtual tresult endEdit(ParamID id) noexcept = 0;
    virtual tresult restartComponent(std::int32_t flags) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

protected:
    ~IComponentHandler() = default;
};

class IEditController : public IPluginBase {
public:
    // The component's state, as its getState wrote it.
    virtual tresult setComponentState(IBStream* state) noexcept = 0;
    virtual tresult setState(IBStream* state) noexcept = 0;
    virtual tresult getState(IBStream* state) noexcept = 0;
    virtual std::int32_t getParameterCount() noexcept = 0;
    virtual tresult getParameterInfo(std::int32_t index, ParameterInfo& info) noexcept = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue normalized,
                                          String128 string) noexcept = 0;
    virtual tresult getParamValueByString(ParamID id, char16* string,
                                          ParamValue& normalized) noexcept = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue normalized) noexcept = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plain) noexcept = 0;
    virtual ParamValue getParamNormalized(ParamID id) noexcept = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue normalized) noexcept = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) noexcept = 0;
    // A new view, retained for the caller, or null.
    virtual IPlugView* createView(FIDString name) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

protected:
    ~IEditController() = default;
};

static_assert(sizeof(ParameterInfo) == 792);

} // namespace Quavelle::VST3
