/*
 * Loads the UI binary from the LV2 bundle, instantiates it under an X window and plays the host's
 * part towards it. The constructor builds the feature list and stops at the first failure with
 * error_ set, so a caller checks error() before using anything else. Input goes out as synthetic X
 * events on this object's own display connection, followed by idle(), in which the UI handles
 * them. What the UI asks for comes back through the static callbacks, which recover the object
 * from the handle they are given and record into calls_ and the requested size.
 */
#include "EditorHost.h"

#include "HostWindow.h"
#include "lv2/LV2Identity.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <lv2/atom/atom.h>

#include <cmath>
#include <cstring>

namespace Quavelle::Test {
namespace {

// Panel size in unscaled points; kPanelHeight is also what pixelY flips the y axis about.
constexpr double kPanelWidth = 400;
constexpr double kPanelHeight = 640;
// Apart enough that two clicks are never one double click; close enough for one.
constexpr unsigned long kClickSpacing = 1000;
constexpr unsigned long kDoubleClickSpacing = 100;
// LV2's port protocol 0: a control port's value as one float.
constexpr std::uint32_t kFloatProtocol = 0;

} // namespace

EditorHost::EditorHost(const Options& options)
    : scale_(options.scaleFactor.value_or(1)),
      library_(std::string(QUAVELLE_LV2_BUNDLE_DIR) + "/" + LV2::kUIBinary) {
    const auto entry =
        reinterpret_cast<LV2UI_DescriptorFunction>(library_.symbol("lv2ui_descriptor"));
    // Only the descriptor at index 0 is used.
    descriptor_ = entry != nullptr ? entry(0) : nullptr;
    if (descriptor_ == nullptr) {
        error_ = "no UI descriptor: " + library_.error();
        return;
    }
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        error_ = "cannot open the display";
        return;
    }
    // Rounded up, so a fractional size keeps its last partial row: at scale 1.25 the parent is 500
    // x 800.
    const int width = int(std::ceil(kPanelWidth * scale_));
    const int height = int(std::ceil(kPanelHeight * scale_));
    if (options.parent) {
        parent_ = *options.parent;
        ownParent_ = false;
    } else {
        parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, unsigned(width),
                                      unsigned(height), 0, 0, 0);
        XMapWindow(display_, parent_);
        // Xlib only queues the creation; the sync makes the window exist on the server before its
        // ID is handed to the UI, which may use another connection.
        XSync(display_, False);
    }

    if (options.scaleFactor) {
        scaleFactor_ = *options.scaleFactor;
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, map(this, LV2_UI__scaleFactor), sizeof(float),
                            map(this, LV2_ATOM__Float), &scaleFactor_});
    }
    // An entry with key 0 and a null value ends an LV2 options list. It has to be in place before
    // options_.data() is taken below, since a later push_back could move the array.
    options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

    // The window ID itself travels in the data pointer, not the address of a variable. These
    // feature structs are locals, but the touch, resize, map, options and clock data they point at
    // are members, so that data outlives the constructor.
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent_)};
    const LV2_Feature touchFeature{LV2_UI__touch, &touch_};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize_};
    const LV2_Feature mapFeature{LV2_URID__map, &map_};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, options_.data()};
    const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    const LV2_Feature clockFeature{hostClockURI_.c_str(), &hostClock_};
    std::vector<const LV2_Feature*> features = {&parentFeature, &resizeFeature, &mapFeature,
                                                &optionsFeature, &idleFeature};
    if (options.touch)
        features.push_back(&touchFeature);
    if (options.clock)
        features.push_back(&clockFeature);
    // LV2 feature arrays end with a null pointer, so this must come after the optional features.
    features.push_back(nullptr);

    LV2UI_Widget widget = nullptr;
    // `this` is the controller that write gets back with each port change.
    handle_ =
        descriptor_->instantiate(descriptor_, LV2::pluginURI(LV2::kVariants[0]).c_str(),
                                 QUAVELLE_LV2_BUNDLE_DIR, write, this, &widget, features.data());
    if (handle_ == nullptr) {
        error_ = "instantiate failed";
        return;
    }
    widget_ = reinterpret_cast<Window>(widget);
    idleInterface_ = static_cast<const LV2UI_Idle_Interface*>(
        descriptor_->extension_data(LV2_UI__idleInterface));
    // The handle stays set here, so the destructor still cleans the UI up.
    if (idleInterface_ == nullptr)
        error_ = "no idle interface";
}

EditorHost::~EditorHost() {
    // The UI goes first, while its parent window still exists unless destroyParent was called.
    // library_ is a member and outlives this body, so cleanup's code is still there to run.
    if (handle_ != nullptr)
        descriptor_->cleanup(handle_);
    if (display_ != nullptr) {
        if (ownParent_)
            XDestroyWindow(display_, parent_);
        XCloseDisplay(display_);
    }
}

void EditorHost::destroyParent() {
    // X destroys the children with the parent, so the UI's window goes too. Clearing ownParent_
    // keeps the destructor from destroying the same ID twice.
    XDestroyWindow(display_, parent_);
    XSync(display_, False);
    ownParent_ = false;
}

void EditorHost::idle() {
    idleInterface_->idle(handle_);
}

void EditorHost::portEvent(std::uint32_t port, float value) {
    // The value is passed by address and lives only for the duration of the call.
    descriptor_->port_event(handle_, port, sizeof(float), kFloatProtocol, &value);
}

void EditorHost::press(Point point, bool shift) {
    // Starting from 1000, the first press is stamped 2000 and the next 3000. Drags and releases
    // reuse the time of their press.
    eventTime_ += kClickSpacing;
    sendButton(ButtonPress, point, Button1, shift ? ShiftMask : 0);
    idle();
}

void EditorHost::dragTo(Point point, bool shift) {
    sendMotion(point, Button1Mask | (shift ? ShiftMask : 0));
    idle();
}

// X reports the state before the event: the button is still down.
void EditorHost::release(Point point, bool shift) {
    sendButton(ButtonRelease, point, Button1, Button1Mask | (shift ? ShiftMask : 0));
    idle();
}

void EditorHost::click(Point point) {
    press(point);
    release(point);
}

void EditorHost::doubleClick(Point point) {
    click(point);
    eventTime_ += kDoubleClickSpacing;
    // Sent directly because press() would add a full click spacing. After a click at 2000 this one
    // is stamped 2100.
    sendButton(ButtonPress, point, Button1, 0);
    idle();
    release(point);
}

// A notch is a press and a release of X's button 4 (up) or 5 (down).
void EditorHost::wheel(Point point, bool up, bool shift) {
    const unsigned button = up ? Button4 : Button5;
    const unsigned state = shift ? ShiftMask : 0;
    sendButton(ButtonPress, point, button, state);
    sendButton(ButtonRelease, point, button, state);
    idle();
}

int EditorHost::pixelX(Point point) const {
    return int(std::lround(point.x * scale_));
}

// X counts down from the top.
int EditorHost::pixelY(Point point) const {
    // The point (202, 462) lands on row 640 - 462 = 178 at scale 1 and on row 356 at scale 2.
    return int(std::lround((kPanelHeight - point.y) * scale_));
}

namespace {

// What button and motion events share: where, when, with which keys and buttons held.
template <class PointerEvent>
void describe(PointerEvent& event, int type, Display* display, Window window, unsigned long time,
              int x, int y, unsigned state) {
    event.type = type;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = time;
    event.x = event.x_root = x;
    event.y = event.y_root = y;
    event.state = state;
    event.same_screen = True;
}

} // namespace

void EditorHost::sendButton(int type, Point point, unsigned button, unsigned state) {
    XEvent event{};
    describe(event.xbutton, type, display_, widget_, eventTime_, pixelX(point), pixelY(point),
             state);
    event.xbutton.button = button;
    // The mask must match the event type: the server delivers a sent event to clients that
    // selected one of the mask's events on the window.
    send(event, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
}

void EditorHost::sendMotion(Point point, unsigned state) {
    XEvent event{};
    describe(event.xmotion, MotionNotify, display_, widget_, eventTime_, pixelX(point),
             pixelY(point), state);
    event.xmotion.is_hint = NotifyNormal;
    send(event, ButtonMotionMask);
}

void EditorHost::send(XEvent& event, long mask) {
    // False means no propagation: if no client selected the event on the UI's window, it is
    // dropped rather than passed to the parent.
    XSendEvent(display_, widget_, False, mask, &event);
    // Processed by the server before the UI's next round trip, so idle finds it.
    XSync(display_, False);
}

Picture EditorHost::picture() const {
    return HostWindow::pictureOf(display_, widget_);
}

int EditorHost::windowWidth() const {
    XWindowAttributes attributes{};
    // Asks the server for the real size, which can differ from the one recorded by resize.
    XGetWindowAttributes(display_, widget_, &attributes);
    return attributes.width;
}

int EditorHost::windowHeight() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, widget_, &attributes);
    return attributes.height;
}

LV2_URID EditorHost::map(LV2_URID_Map_Handle handle, const char* uri) {
    auto& urids = static_cast<EditorHost*>(handle)->urids_;
    // IDs start at 1 because LV2 reserves 0 for no URID. emplace leaves an existing entry alone,
    // so a repeated URI gets its first ID back: two URIs get 1 and 2, and asking for the first
    // again gives 1.
    return urids.emplace(uri, LV2_URID(urids.size() + 1)).first->second;
}

void EditorHost::write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                       std::uint32_t format, const void* buffer) {
    auto* host = static_cast<EditorHost*>(const_cast<void*>(controller));
    // Anything but one float in protocol 0 is recorded as a NaN, which no expectation matches.
    float value = std::nanf("");
    if (format == kFloatProtocol && size == sizeof(float) && buffer != nullptr)
        std::memcpy(&value, buffer, sizeof value);
    host->calls_.push_back({Call::Kind::write, port, value});
}

void EditorHost::touch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
    // Shares one list with write, so a test can check that writes fall between a begin and an end.
    static_cast<EditorHost*>(handle)->calls_.push_back(
        {grabbed ? Call::Kind::touchBegin : Call::Kind::touchEnd, port});
}

int EditorHost::resize(LV2UI_Feature_Handle handle, int width, int height) {
    auto* host = static_cast<EditorHost*>(handle);
    // Only noted; the parent window keeps its size. Returning 0 reports success to the UI.
    host->requestedWidth_ = width;
    host->requestedHeight_ = height;
    return 0;
}

double EditorHost::seconds(void* handle) {
    return static_cast<EditorHost*>(handle)->clock_;
}

} // namespace Quavelle::Test
