#pragma once

#include "formats/CoreValue.h"
#include "vst3/RefCounted.h"
#include "vst3/interfaces/EditController.h"

#include <vector>

namespace Quavelle::VST3 {

class VST3View;

// The edit controller both plug-ins share: the core's values as the host and the editor see
// them (normalised, ParameterMapping), their text as the editor shows it (ParameterText),
// the state in the core's format, and the editor's view. The editor's changes go to the host
// inside begin and end edits, and reach the processor through it; the host's go to the
// editor. Calls that change or save anything, and views, need initialize first
// (kNotInitialized, or no view); bad arguments answer kInvalidArgument. UI thread only.
class VST3Controller final : public IEditController, public RefCounted<VST3Controller> {
public:
    // nullptr when memory runs out.
    static VST3Controller* create() noexcept;

    // FUnknown
    tresult queryInterface(const TUID iid, void** object) noexcept override;
    std::uint32_t addRef() noexcept override { return retain(); }
    std::uint32_t release() noexcept override { return releaseReference(); }

    // IPluginBase
    tresult initialize(FUnknown* context) noexcept override;
    tresult terminate() noexcept override;

    // IEditController
    tresult setComponentState(IBStream* state) noexcept override;
    tresult setState(IBStream* state) noexcept override;
    tresult getState(IBStream* state) noexcept override;
    std::int32_t getParameterCount() noexcept override;
    tresult getParameterInfo(std::int32_t index, ParameterInfo& info) noexcept override;
    tresult getParamStringByValue(ParamID id, ParamValue normalized,
                                  String128 string) noexcept override;
    tresult getParamValueByString(ParamID id, char16* string,
                                  ParamValue& normalized) noexcept override;
    // An ID that is none of the parameters' gives the value back as it came.
    ParamValue normalizedParamToPlain(ParamID id, ParamValue normalized) noexcept override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plain) noexcept override;
    // 0 for an unknown ID.
    ParamValue getParamNormalized(ParamID id) noexcept override;
    tresult setParamNormalized(ParamID id, ParamValue normalized) noexcept override;
    tresult setComponentHandler(IComponentHandler* handler) noexcept override;
    IPlugView* createView(FIDString name) noexcept override;

    // For its views: the value by the core's ID, and what an editor did.
    float value(std::uint32_t id) const { return values_[id]; }
    void editorWrote(const VST3View& from, std::uint32_t id, float value);
    void editorGesture(std::uint32_t id, bool begins);
    // An attached view follows the host's values from now on, until it is detached.
    void viewAttached(VST3View& view);
    void viewDetached(VST3View& view);

private:
    friend class RefCounted<VST3Controller>;

    VST3Controller() : values_(defaultCoreValues()) {}
    ~VST3Controller();

    void setValue(std::uint32_t id, float value);
    tresult loadValues(IBStream* state);

    CoreValues values_;
    bool initialized_ = false;
    IComponentHandler* handler_ = nullptr;
    std::vector<VST3View*> views_;
};

} // namespace Quavelle::VST3
