/*
 * Keeps the plug-in's plain values for the host and the editor views, and carries changes between
 * them. A change from the host or a state stream goes through setValue, which stores it and shows
 * it in the attached views. A change made in a view comes in through editorWrote, which updates
 * the other views and tells the host's handler. ParameterMapping turns plain values to normalised
 * ones and back at the host's side, so values_ itself stays plain. State calls, setting a
 * parameter, a handler or a view need initialize first.
 */
#include "vst3/VST3Controller.h"

#include "formats/ParameterText.h"
#include "formats/PluginState.h"
#include "vst3/Guarded.h"
#include "vst3/ParameterMapping.h"
#include "vst3/StreamBytes.h"
#include "vst3/Utf16.h"
#include "vst3/VST3View.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Quavelle::VST3 {

VST3Controller* VST3Controller::create() noexcept {
    return new (std::nothrow) VST3Controller();
}

VST3Controller::~VST3Controller() {
    // A controller released without terminate may still hold its reference to the handler, which
    // is given back here.
    if (handler_ != nullptr)
        handler_->release();
}

tresult VST3Controller::queryInterface(const TUID iid, void** object) noexcept {
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    if (offerInterface<FUnknown>(iid, this, object) ||
        offerInterface<IPluginBase>(iid, this, object) ||
        offerInterface<IEditController>(iid, this, object))
        return kResultOk;
    return kNoInterface;
}

tresult VST3Controller::initialize(FUnknown*) noexcept {
    if (initialized_)
        return kResultFalse;
    initialized_ = true;
    return kResultOk;
}

tresult VST3Controller::terminate() noexcept {
    if (!initialized_)
        return kResultFalse;
    // Null passes the check there even without initialize; it gives the handler back and leaves
    // handler_ null, so edits from a view still open no longer reach the host.
    setComponentHandler(nullptr);
    initialized_ = false;
    return kResultOk;
}

// Does not call the handler, so a value the host sent is not reported back to it as an edit. The
// ID indexes values_ unchecked: loadValues stays below kCoreValueCount and setParamNormalized asks
// isCoreValue first.
void VST3Controller::setValue(std::uint32_t id, float value) {
    values_[id] = value;
    for (VST3View* view : views_)
        view->showValue(id, value);
}

tresult VST3Controller::loadValues(IBStream* state) {
    if (!initialized_)
        return kNotInitialized;
    if (state == nullptr)
        return kInvalidArgument;
    return guarded(kOutOfMemory, [&] {
        const auto bytes = StreamBytes::read(*state, PluginState::kMaxBytes);
        const auto values = bytes ? PluginState::decode(*bytes) : std::nullopt;
        // Decoding is complete before the first value is stored, so a stream that cannot be read
        // or decoded leaves the values and the views as they were.
        if (!values)
            return kResultFalse;
        for (std::uint32_t id = 0; id < kCoreValueCount; ++id)
            setValue(id, (*values)[id]);
        return kResultOk;
    });
}

tresult VST3Controller::setComponentState(IBStream* state) noexcept {
    return loadValues(state);
}

// The controller's own state is the same bytes: the editor's page (Advanced) with the rest.
tresult VST3Controller::setState(IBStream* state) noexcept {
    return loadValues(state);
}

tresult VST3Controller::getState(IBStream* state) noexcept {
    if (!initialized_)
        return kNotInitialized;
    if (state == nullptr)
        return kInvalidArgument;
    return guarded(kOutOfMemory, [&] {
        return StreamBytes::write(*state, PluginState::encode(values_)) ? kResultOk : kResultFalse;
    });
}

std::int32_t VST3Controller::getParameterCount() noexcept {
    return std::int32_t(kCoreValueCount);
}

// A negative index is turned away before the cast, since -1 would become 4294967295. Past the
// check, the index is used as the ID itself.
tresult VST3Controller::getParameterInfo(std::int32_t index, ParameterInfo& info) noexcept {
    // The parameters in the order of their IDs.
    if (index < 0 || !isCoreValue(std::uint32_t(index)))
        return kInvalidArgument;
    info = ParameterMapping::info(std::uint32_t(index));
    return kResultOk;
}

tresult VST3Controller::getParamStringByValue(ParamID id, ParamValue normalized,
                                              String128 string) noexcept {
    if (!isCoreValue(id) || string == nullptr || std::isnan(normalized))
        return kInvalidArgument;
    return guarded(kOutOfMemory, [&] {
        Utf16::copy(ParameterText::format(id, ParameterMapping::plain(id, normalized)), string,
                    kString128Size);
        return kResultOk;
    });
}

tresult VST3Controller::getParamValueByString(ParamID id, char16* string,
                                              ParamValue& normalized) noexcept {
    if (!isCoreValue(id) || string == nullptr)
        return kInvalidArgument;
    return guarded(kOutOfMemory, [&] {
        // Reads at most kString128Size units, so text without a terminator is not read past that.
        // Text that does not parse leaves normalized untouched.
        const auto plain = ParameterText::parse(id, Utf16::toUtf8(string, kString128Size));
        if (!plain)
            return kResultFalse;
        normalized = ParameterMapping::normalized(id, *plain);
        return kResultOk;
    });
}

ParamValue VST3Controller::normalizedParamToPlain(ParamID id, ParamValue normalized) noexcept {
    return isCoreValue(id) ? ParameterMapping::plain(id, normalized) : normalized;
}

ParamValue VST3Controller::plainParamToNormalized(ParamID id, ParamValue plain) noexcept {
    return isCoreValue(id) ? ParameterMapping::normalized(id, plain) : plain;
}

ParamValue VST3Controller::getParamNormalized(ParamID id) noexcept {
    return isCoreValue(id) ? ParameterMapping::normalized(id, values_[id]) : 0.0;
}

tresult VST3Controller::setParamNormalized(ParamID id, ParamValue normalized) noexcept {
    if (!initialized_)
        return kNotInitialized;
    // The value is made plain before conformedValue judges it. An unknown ID skips both steps and
    // ends in the same kInvalidArgument as a value that was refused.
    const auto value = isCoreValue(id) ? conformedValue(id, ParameterMapping::plain(id, normalized))
                                       : std::nullopt;
    if (!value)
        return kInvalidArgument;
    return guarded(kOutOfMemory, [&] {
        setValue(id, *value);
        return kResultOk;
    });
}

tresult VST3Controller::setComponentHandler(IComponentHandler* handler) noexcept {
    if (!initialized_ && handler != nullptr)
        return kNotInitialized;
    // The new handler is retained before the old one is released: they may be the same object, and
    // releasing first could drop its last reference.
    if (handler != nullptr)
        handler->addRef();
    if (handler_ != nullptr)
        handler_->release();
    handler_ = handler;
    return kResultOk;
}

IPlugView* VST3Controller::createView(FIDString name) noexcept {
    if (!initialized_ || name == nullptr || std::strcmp(name, kEditorViewType) != 0)
        return nullptr;
    return VST3View::create(*this);
}

// The view that made the change is skipped, as the value came from it. The value is stored before
// the handler hears of it, so a host that asks for the parameter during performEdit gets the new
// one. With no handler, the change still holds here and in the other views.
void VST3Controller::editorWrote(const VST3View& from, std::uint32_t id, float value) {
    values_[id] = value;
    for (VST3View* view : views_)
        if (view != &from)
            view->showValue(id, value);
    if (handler_ != nullptr)
        handler_->performEdit(id, ParameterMapping::normalized(id, value));
}

void VST3Controller::editorGesture(std::uint32_t id, bool begins) {
    if (handler_ == nullptr)
        return;
    if (begins)
        handler_->beginEdit(id);
    else
        handler_->endEdit(id);
}

// The list holds plain pointers without a reference, so a view has to be detached before it is
// destroyed, or setValue would call into freed memory.
void VST3Controller::viewAttached(VST3View& view) {
    views_.push_back(&view);
}

void VST3Controller::viewDetached(VST3View& view) {
    // Removes each entry equal to this view, and does nothing when there is none.
    std::erase(views_, &view);
}

} // namespace Quavelle::VST3
