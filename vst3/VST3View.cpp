/*
 * Runs one embedded editor in a host's X11 window while the view is attached. The host sets a
 * frame, then calls attached(), where open() builds the editor, fills it from the controller and
 * registers with the run loop; close() undoes this. editor_ and runLoop_ are set and cleared
 * together, so a non-null editor_ is the test for being attached. Both run loop callbacks end in
 * idle().
 */
#include "vst3/VST3View.h"

#include "vst3/Guarded.h"
#include "vst3/VST3Controller.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Quavelle::VST3 {

VST3View* VST3View::create(VST3Controller& controller) noexcept {
    return new (std::nothrow) VST3View(controller);
}

VST3View::VST3View(VST3Controller& controller) : controller_(controller) {
    controller_.addRef();
}

// A host that lets go of an attached view has taken its window away too.
VST3View::~VST3View() {
    // close() uses the run loop that open() stored, so it needs an editor to be there. It also
    // calls the controller, which is why that reference is released last.
    if (editor_)
        guarded(false, [this] {
            close();
            return true;
        });
    controller_.release();
}

void VST3View::showValue(std::uint32_t id, float value) {
    if (editor_)
        editor_->setValue(id, value);
}

tresult VST3View::queryInterface(const TUID iid, void** object) noexcept {
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    // FUnknown is reachable through several bases; the cast settles on one, so each request for it
    // yields the same pointer.
    if (offerInterface<FUnknown>(iid, static_cast<IPlugView*>(this), object) ||
        offerInterface<IPlugView>(iid, this, object) ||
        offerInterface<IPlugViewContentScaleSupport>(iid, this, object) ||
        offerInterface<Linux::IEventHandler>(iid, this, object) ||
        offerInterface<Linux::ITimerHandler>(iid, this, object))
        return kResultOk;
    return kNoInterface;
}

tresult VST3View::isPlatformTypeSupported(FIDString type) noexcept {
    if (type == nullptr)
        return kInvalidArgument;
    return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult VST3View::attached(void* parent, FIDString type) noexcept {
    if (parent == nullptr || type == nullptr)
        return kInvalidArgument;
    // A second attach without removed() in between is refused, which keeps open() from replacing a
    // live editor.
    if (std::strcmp(type, kPlatformTypeX11EmbedWindowID) != 0 || editor_)
        return kResultFalse;
    // The pointer is no address: its value is the window's ID.
    parent_ = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
    return guarded(kResultFalse, [this] { return open() ? kResultOk : kResultFalse; });
}

tresult VST3View::removed() noexcept {
    if (!editor_)
        return kResultFalse;
    return guarded(kInternalError, [this] {
        close();
        return kResultOk;
    });
}

bool VST3View::open() {
    if (frame_ == nullptr)
        return false;
    EmbeddedEditor::Options options;
    options.parent = parent_;
    options.scale = scale_;
    options.parameters.write = [this](std::uint32_t id, float value) {
        controller_.editorWrote(*this, id, value);
    };
    options.parameters.gesture = [this](std::uint32_t id, bool begins) {
        controller_.editorGesture(id, begins);
    };
    std::unique_ptr<EmbeddedEditor> editor = EmbeddedEditor::create(std::move(options));
    if (!editor)
        return false;
    // The editor is filled here because showValue() drops whatever arrives while editor_ is still
    // null.
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id)
        editor->setValue(id, controller_.value(id));

    void* loop = nullptr;
    // A successful query hands over a reference, so the paths below either release it or keep it
    // in runLoop_ for close().
    if (frame_->queryInterface(Linux::IRunLoop::kIID.data(), &loop) != kResultOk || loop == nullptr)
        return false;
    auto* runLoop = static_cast<Linux::IRunLoop*>(loop);
    // If the first registration fails, the timer is never requested, yet both are unregistered.
    // The editor is still a local, so returning destroys it.
    if (runLoop->registerEventHandler(this, editor->connectionNumber()) != kResultOk ||
        runLoop->registerTimer(this, kIdleMilliseconds) != kResultOk) {
        runLoop->unregisterEventHandler(this);
        runLoop->unregisterTimer(this);
        runLoop->release();
        return false;
    }
    runLoop_ = runLoop;
    editor_ = std::move(editor);
    controller_.viewAttached(*this);
    // The first frame, before the host's loop comes round.
    idle();
    return true;
}

void VST3View::close() {
    controller_.viewDetached(*this);
    // The handlers go before the editor, because the registered descriptor belongs to the editor's
    // connection.
    runLoop_->unregisterEventHandler(this);
    runLoop_->unregisterTimer(this);
    runLoop_->release();
    runLoop_ = nullptr;
    editor_.reset();
}

ViewRect VST3View::size() const {
    if (editor_)
        return {0, 0, editor_->pixelWidth(), editor_->pixelHeight()};
    // What the window will be: the panel's points at the scale, whole pixels.
    return {0, 0, static_cast<std::int32_t>(std::ceil(EmbeddedEditor::kPanelSize.width * scale_)),
            static_cast<std::int32_t>(std::ceil(EmbeddedEditor::kPanelSize.height * scale_))};
}

tresult VST3View::getSize(ViewRect* size) noexcept {
    if (size == nullptr)
        return kInvalidArgument;
    *size = this->size();
    return kResultOk;
}

tresult VST3View::onSize(ViewRect* newSize) noexcept {
    if (newSize == nullptr)
        return kInvalidArgument;
    // Only extents are compared, as ours starts at 0, 0: {10, 20, 410, 320} counts as 400 by 300.
    const ViewRect ours = size();
    const bool same = newSize->right - newSize->left == ours.right &&
                      newSize->bottom - newSize->top == ours.bottom;
    return same ? kResultOk : kResultFalse;
}

tresult VST3View::setFrame(IPlugFrame* frame) noexcept {
    frame_ = frame;
    return kResultOk;
}

tresult VST3View::checkSizeConstraint(ViewRect* rect) noexcept {
    if (rect == nullptr)
        return kInvalidArgument;
    const ViewRect ours = size();
    rect->right = rect->left + ours.right;
    rect->bottom = rect->top + ours.bottom;
    return kResultOk;
}

tresult VST3View::setContentScaleFactor(float factor) noexcept {
    // The negated form also refuses NaN, which fails both comparisons, along with 0, negatives and
    // factors that are too large.
    if (!(factor > 0 && factor <= EmbeddedEditor::kLargestScale))
        return kInvalidArgument;
    if (factor == scale_)
        return kResultOk;
    scale_ = factor;
    if (!editor_)
        return kResultOk;
    return guarded(kResultFalse, [this] {
        // The scale is an option fixed at creation, so a change needs a new editor in the same
        // parent_. Once open() succeeds frame_ is known to be set, and the host is told the new
        // size through it.
        close();
        if (!open())
            return kResultFalse;
        ViewRect rect = size();
        frame_->resizeView(this, &rect);
        return kResultOk;
    });
}

void VST3View::onFDIsSet(Linux::FileDescriptor) noexcept {
    idle();
}

void VST3View::onTimer() noexcept {
    idle();
}

void VST3View::idle() noexcept {
    if (editor_)
        guarded(false, [this] {
            editor_->idle();
            return true;
        });
}

} // namespace Quavelle::VST3
