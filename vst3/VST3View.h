#pragma once

#include "formats/EmbeddedEditor.h"
#include "vst3/RefCounted.h"
#include "vst3/interfaces/PlugView.h"
#include "vst3/interfaces/RunLoop.h"

#include <memory>

namespace Quavelle::VST3 {

class VST3Controller;

// The pedal editor as the controller's view: the shared embedded editor in the X11 window the
// host gives attached, at the host's content scale, driven by the run loop the host's frame
// offers (the X connection's descriptor and a timer), with the controller's values. A view
// cannot be attached without a frame that offers a run loop (kResultFalse: nothing would
// draw or take the pointer). Its size is the panel's, fixed. UI thread only.
class VST3View final : public IPlugView,
                       public IPlugViewContentScaleSupport,
                       public Linux::IEventHandler,
                       public Linux::ITimerHandler,
                       public RefCounted<VST3View> {
public:
    // How often the editor draws what changed (its animations) when no X event comes.
    static constexpr Linux::TimerInterval kIdleMilliseconds = 16;

    // Retains the controller; nullptr when memory runs out.
    static VST3View* create(VST3Controller& controller) noexcept;

    // A value from the host: the editor follows.
    void showValue(std::uint32_t id, float value);

    // FUnknown
    tresult queryInterface(const TUID iid, void** object) noexcept override;
    std::uint32_t addRef() noexcept override { return retain(); }
    std::uint32_t release() noexcept override { return releaseReference(); }

    // IPlugView
    tresult isPlatformTypeSupported(FIDString type) noexcept override;
    tresult attached(void* parent, FIDString type) noexcept override;
    tresult removed() noexcept override;
    // Keys and the wheel reach the editor's own window from the X server, not from here.
    tresult onWheel(float) noexcept override { return kResultFalse; }
    tresult onKeyDown(char16, std::int16_t, std::int16_t) noexcept override { return kResultFalse; }
    tresult onKeyUp(char16, std::int16_t, std::int16_t) noexcept override { return kResultFalse; }
    tresult getSize(ViewRect* size) noexcept override;
    tresult onSize(ViewRect* newSize) noexcept override;
    tresult onFocus(TBool) noexcept override { return kResultOk; }
    tresult setFrame(IPlugFrame* frame) noexcept override;
    tresult canResize() noexcept override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect* rect) noexcept override;

    // IPlugViewContentScaleSupport: before or after attached (the editor is made anew).
    tresult setContentScaleFactor(float factor) noexcept override;

    // Linux::IEventHandler, Linux::ITimerHandler
    void onFDIsSet(Linux::FileDescriptor fd) noexcept override;
    void onTimer() noexcept override;

private:
    friend class RefCounted<VST3View>;

    explicit VST3View(VST3Controller& controller);
    ~VST3View();

    ViewRect size() const;
    // Makes the editor in parent_ and has the run loop drive it; false, and nothing made,
    // when either fails.
    bool open();
    void close();
    void idle() noexcept;

    VST3Controller& controller_;
    // Not retained, as the host holds the view inside its frame.
    IPlugFrame* frame_ = nullptr;
    // Retained while attached.
    Linux::IRunLoop* runLoop_ = nullptr;
    Window parent_ = 0;
    double scale_ = 1;
    std::unique_ptr<EmbeddedEditor> editor_;
};

} // namespace Quavelle::VST3
