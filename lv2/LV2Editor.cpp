/*
 * Connects the shared embedded editor to an LV2 host in both directions. create wraps the host's
 * functions in callbacks that turn a parameter ID and value into a port and port value; portEvent
 * turns port values back into parameter values. Both sides invert the bypass around 0.5, so a
 * change to one needs the same change to the other.
 */
#include "lv2/LV2Editor.h"

#include "lv2/PortLayout.h"

namespace Quavelle::LV2 {

namespace {

// LV2's port protocol 0: a control port's value as one float.
constexpr std::uint32_t kFloatProtocol = 0;

// The enabled port is 1 while the effect runs; the bypass is 1 while it does not. The other
// control ports are the parameters by their IDs.
std::uint32_t portOf(std::uint32_t id) {
    return id == kParamBypass ? kEnabledPort : id;
}

float portValueOf(std::uint32_t id, float value) {
    return id == kParamBypass ? (value > 0.5f ? 0.0f : 1.0f) : value;
}

} // namespace

std::unique_ptr<LV2Editor> LV2Editor::create(const Host& host) {
    EmbeddedEditor::Options options;
    options.parent = host.parent;
    options.scale = host.scale;
    if (host.write != nullptr)
        options.parameters.write = [host](std::uint32_t id, float value) {
            // The host takes a pointer, so the converted value sits in a local for the call; a
            // bypass of 1 goes out as 0 on the enabled port.
            const float portValue = portValueOf(id, value);
            host.write(host.controller, portOf(id), sizeof portValue, kFloatProtocol, &portValue);
        };
    // The callback keeps the bare pointer, so the host's struct must outlive the editor.
    if (host.touch != nullptr && host.touch->touch != nullptr)
        options.parameters.gesture = [touch = host.touch](std::uint32_t id, bool begins) {
            touch->touch(touch->handle, portOf(id), begins);
        };
    if (host.clock != nullptr)
        options.clock = [clock = host.clock] { return clock->seconds(clock->handle); };
    auto editor = EmbeddedEditor::create(std::move(options));
    if (!editor)
        return nullptr;
    // Comes after creation because the size, in pixels, is read from the editor.
    if (host.resize != nullptr && host.resize->ui_resize != nullptr)
        host.resize->ui_resize(host.resize->handle, editor->pixelWidth(), editor->pixelHeight());
    return std::unique_ptr<LV2Editor>(new LV2Editor(std::move(editor)));
}

void LV2Editor::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                          const void* buffer) {
    if (format != kFloatProtocol || size != sizeof(float) || buffer == nullptr ||
        port > kEnabledPort)
        return;
    const float received = *static_cast<const float*>(buffer);
    if (port == kEnabledPort)
        editor_->setValue(kParamBypass, received > 0.5f ? 0.0f : 1.0f);
    else
        editor_->setValue(port, received);
}

} // namespace Quavelle::LV2
