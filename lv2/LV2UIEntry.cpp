// The UI binary's one exported symbol: the descriptor of the pedal editor as an X11 UI.

#include "lv2/HostClock.h"
#include "lv2/LV2Editor.h"
#include "lv2/LV2Identity.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using Quavelle::LV2::HostClock;
using Quavelle::LV2::LV2Editor;

const LV2_Feature* findFeature(const LV2_Feature* const* features, const char* uri) {
    // The host's feature array ends with a null pointer; the array itself may be null too.
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, uri) == 0)
            return *feature;
    return nullptr;
}

const void* featureData(const LV2_Feature* const* features, const char* uri) {
    const LV2_Feature* feature = findFeature(features, uri);
    return feature != nullptr ? feature->data : nullptr;
}

// ui:scaleFactor from the host's options, or 1. Reading it needs the URID map.
CGFloat scaleFactorOf(const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    const auto* options =
        static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options));
    if (map == nullptr || options == nullptr)
        return 1;
    // URIDs are numbers the host hands out at run time, so the key and type can only be compared
    // after mapping their URIs.
    const LV2_URID scaleKey = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    // An option with key 0 ends the array.
    for (const LV2_Options_Option* option = options; option->key != 0; ++option) {
        if (option->key != scaleKey || option->type != floatType || option->size != sizeof(float) ||
            option->value == nullptr)
            continue;
        const float scale = *static_cast<const float*>(option->value);
        // A scale that is not finite, not positive or too large is passed over and the search goes
        // on; with no usable entry the result is 1.
        if (std::isfinite(scale) && scale > 0 && scale <= Quavelle::EmbeddedEditor::kLargestScale)
            return scale;
    }
    return 1;
}

LV2Editor* editorOf(LV2UI_Handle handle) {
    return static_cast<LV2Editor*>(handle);
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) noexcept {
    // The caller is C code, which an exception must not reach; a failure becomes a null handle
    // instead.
    try {
        LV2Editor::Host host;
        host.write = write;
        host.controller = controller;
        host.touch = static_cast<const LV2UI_Touch*>(featureData(features, LV2_UI__touch));
        host.resize = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
        // Required: without a window to live in, there is nothing to show.
        if (findFeature(features, LV2_UI__parent) == nullptr)
            return nullptr;
        // The feature's data pointer is itself the X window ID, not the address of one.
        host.parent = reinterpret_cast<Window>(featureData(features, LV2_UI__parent));
        host.scale = scaleFactorOf(features);
        const auto* clock = static_cast<const HostClock*>(
            featureData(features, Quavelle::LV2::hostClockURI().c_str()));
        // The editor's clock callback calls seconds without checking it, so a clock lacking that
        // function is dropped here and the real clock is used.
        if (clock != nullptr && clock->seconds != nullptr)
            host.clock = clock;
        auto editor = LV2Editor::create(host);
        if (!editor)
            return nullptr;
        // The widget of an X11 UI is its window ID, carried in a pointer-sized value.
        if (widget != nullptr)
            *widget = reinterpret_cast<LV2UI_Widget>(editor->windowId());
        // Ownership passes to the host as the opaque handle, which comes back to cleanup to be
        // deleted.
        return editor.release();
    } catch (...) {
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle) noexcept {
    delete editorOf(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) noexcept {
    try {
        editorOf(handle)->portEvent(port, size, format, buffer);
    } catch (...) {
        // Nothing of the editor can throw here but a failed allocation; the event is lost.
    }
}

int idle(LV2UI_Handle handle) noexcept {
    try {
        editorOf(handle)->idle();
    } catch (...) {
        // As above: the next idle call tries again.
    }
    // Zero tells the host that the UI is still open; any other value would make it stop calling.
    return 0;
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) noexcept {
    // Hosts find the idle function by asking for this URI; without the answer the editor's run
    // loop would not be driven. Other URIs get null.
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

} // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    // The descriptor holds a bare pointer into this string, so both are static and the string is
    // built first.
    static const std::string uri = Quavelle::LV2::uiURI();
    static const LV2UI_Descriptor descriptor = {uri.c_str(), instantiate, cleanup, portEvent,
                                                extensionData};
    // Hosts count up from 0 until they get null, so one UI is listed.
    return index == 0 ? &descriptor : nullptr;
}
