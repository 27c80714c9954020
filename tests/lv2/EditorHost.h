#pragma once

#include "LV2Library.h"
#include "Picture.h"
#include "lv2/HostClock.h"

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace Quavelle::Test {

// An LV2 host in the test's own process around the bundle's UI binary, as a DAW would hold it:
// a parent window on the X server that DISPLAY names, the ui:touch and ui:resize features, an
// options list (with ui:scaleFactor when given), the URID map, ui:idleInterface, and (unless
// told not to) the editor's host clock, which stands still until the test moves it. Pointer input
// reaches the UI's window as X events sent by the server; after each one the host calls idle once,
// as a host's loop would.
class EditorHost {
public:
    struct Options {
        std::optional<float> scaleFactor = std::nullopt;
        bool touch = true;
        // Without it the editor runs on the real clock, and advanceClock does nothing.
        bool clock = true;
        // The window given as ui:parent instead of one of the host's own (which may be no
        // window at all).
        std::optional<unsigned long> parent = std::nullopt;
    };

    // What the UI asked of the host, in order.
    struct Call {
        enum class Kind { touchBegin, touchEnd, write };
        Kind kind;
        std::uint32_t port;
        float value = 0; // for writes
        friend bool operator==(const Call&, const Call&) = default;
    };

    // A point of the 400 x 640 panel, y up.
    struct Point {
        double x, y;
    };

    explicit EditorHost(const Options& options);
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // Empty when the UI is up; otherwise what went wrong.
    const std::string& error() const { return error_; }

    const std::vector<Call>& calls() const { return calls_; }

    void idle();
    // Moves the clock the editor runs on; the next idle call brings it there.
    void advanceClock(double seconds) { clock_ += seconds; }
    // Sets it to any reading, sound or not.
    void setClock(double seconds) { clock_ = seconds; }
    double clock() const { return clock_; }
    // Destroys the parent window, as a host that closes its window before the UI.
    void destroyParent();
    void portEvent(std::uint32_t port, float value);

    // Each sends its X events, then calls idle; `shift` holds the Shift key down.
    void press(Point point, bool shift = false);
    void dragTo(Point point, bool shift = false);
    void release(Point point, bool shift = false);
    void click(Point point);
    // Two clicks within the double-click time.
    void doubleClick(Point point);
    // One notch of the wheel, up or down.
    void wheel(Point point, bool up, bool shift = false);

    // The UI's window as the server shows it.
    Picture picture() const;
    // The UI window's size, and the size it asked for through ui:resize.
    int windowWidth() const;
    int windowHeight() const;
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }

private:
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri);
    static void write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                      std::uint32_t format, const void* buffer);
    static void touch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed);
    static int resize(LV2UI_Feature_Handle handle, int width, int height);
    static double seconds(void* handle);

    void sendButton(int type, Point point, unsigned button, unsigned state);
    void sendMotion(Point point, unsigned state);
    void send(XEvent& event, long mask);
    int pixelX(Point point) const;
    int pixelY(Point point) const;

    double scale_;
    // X's types: a window is an XID, a time milliseconds.
    using XWindow = unsigned long;
    using XTime = unsigned long;

    Display* display_ = nullptr;
    XWindow parent_ = 0;
    bool ownParent_ = true;
    XWindow widget_ = 0;
    LV2Library library_;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    const LV2UI_Idle_Interface* idleInterface_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    std::string error_;

    std::map<std::string, LV2_URID> urids_;
    LV2_URID_Map map_{this, map};
    LV2UI_Touch touch_{this, touch};
    LV2UI_Resize resize_{this, resize};
    float scaleFactor_ = 1;
    std::vector<LV2_Options_Option> options_;
    double clock_ = 100;
    LV2::HostClock hostClock_{this, seconds};
    std::string hostClockURI_ = LV2::hostClockURI();

    std::vector<Call> calls_;
    int requestedWidth_ = 0;
    int requestedHeight_ = 0;
    // X event times in milliseconds; presses of separate clicks lie far apart.
    XTime eventTime_ = 1000;
};

} // namespace Quavelle::Test
