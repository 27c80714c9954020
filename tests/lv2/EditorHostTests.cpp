// The bundle's UI binary in a host of the test's own (EditorHost), each test on an X server of
// its own: pointer input arrives as X events at the UI's window, knob changes leave through
// the write function inside ui:touch gestures, port events move knobs without an echo, the
// footswitch writes the enabled port and the LED follows it, the window follows
// ui:scaleFactor, and idle calls on the host's clock draw the mode switch's fade frame by
// frame. Pictures are compared with what `quavelle editor` draws.

#include "EditorHost.h"
#include "Picture.h"
#include "XErrorCounter.h"
#include "XvfbServer.h"
#include "lv2/PortLayout.h"
#include "params/ParamInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Quavelle::Test {
namespace {

using Call = EditorHost::Call;
using Kind = Call::Kind;
using Point = EditorHost::Point;

// Points of the 400 x 640 panel, y up: the large Depth knob's centre and the toggle's.
constexpr Point kLargeDepthKnob{202, 462};
constexpr Point kAdvancedToggle{200, 20};
// The artwork's footswitch, and the square of its LED (60 points about (200, 310)).
constexpr Point kFootswitch{200, 190};
constexpr int kLedLeft = 170, kLedTop = 640 - 340, kLedSize = 60;
constexpr std::uint32_t kDepthPort = kParamDepth;
constexpr std::uint32_t kAdvancedPort = kParamAdvanced;
const float kDepthDefault = kParamInfos[kParamDepth].defaultValue;
constexpr double kModeSwitchSeconds = 0.3;

// The window shows the panel over X11EditorWindow's grey (0.2) where the panel is clear.
constexpr std::uint8_t kWindowGrey = 51;
// Both pictures come from the same renderer; flattening a transparent picture over the grey
// after the fact rounds once more than drawing onto it, a level or two at the rounded corners.
constexpr int kPictureTolerance = 2;
// Knob values cross as floats: a few steps of float rounding.
constexpr float kValueTolerance = 1e-5f;

class EditorInHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
    }

    // A file in the build tree for this test, kept for a person to look at.
    static std::string outputPath(const std::string& suffix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        return std::string(QUAVELLE_LV2_TEST_OUTPUT) + "/" + name + "-" + suffix + ".png";
    }

    // What `quavelle editor` draws with these arguments, as the window shows it.
    static Picture toolPicture(const std::string& arguments, double scale,
                               const std::string& name) {
        const std::string path = outputPath(name + "-expected");
        const std::string command = std::string("'") + QUAVELLE_TOOL + "' editor --scale " +
                                    std::to_string(scale) + " " + arguments + " --png '" + path +
                                    "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        auto picture = Picture::readFlattened(path, kWindowGrey);
        EXPECT_TRUE(picture.has_value()) << path;
        return picture ? *picture : Picture(0, 0);
    }

    static void expectLooksLike(const Picture& window, const Picture& expected,
                                const std::string& name) {
        const int differing = differingPixels(window, expected, kPictureTolerance);
        if (differing != 0)
            window.writePNG(outputPath(name + "-window"));
        EXPECT_EQ(differing, 0) << name << ": the window differs from `quavelle editor`; see "
                                << outputPath(name + "-window");
    }

    XvfbServer xvfb_{"1024x1400x24"};
};

void expectCalls(const std::vector<Call>& actual, const std::vector<Call>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << "call " << i;
        EXPECT_EQ(actual[i].port, expected[i].port) << "call " << i;
        EXPECT_NEAR(actual[i].value, expected[i].value, kValueTolerance) << "call " << i;
    }
}

Call write(std::uint32_t port, float value) {
    return {Kind::write, port, value};
}

// A drag of 40 points up in four steps: each step writes the new value, and the whole drag is
// one gesture, opened before the first write and closed after the last (where the host offers
// ui:touch). Shift turns the knob five times finer.
struct DragCase {
    const char* name;
    bool touch;
    bool shift;
    double stepPerPoint;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class KnobDrag : public EditorInHost, public ::testing::WithParamInterface<DragCase> {};

TEST_P(KnobDrag, WritesEachStepInsideOneGesture) {
    const DragCase& c = GetParam();
    EditorHost host({.scaleFactor = std::nullopt, .touch = c.touch});
    ASSERT_EQ(host.error(), "");
    constexpr int kSteps = 4;
    constexpr double kStepPoints = 10;
    host.press(kLargeDepthKnob, c.shift);
    for (int i = 1; i <= kSteps; ++i)
        host.dragTo({kLargeDepthKnob.x, kLargeDepthKnob.y + kStepPoints * i}, c.shift);
    host.release({kLargeDepthKnob.x, kLargeDepthKnob.y + kStepPoints * kSteps}, c.shift);

    std::vector<Call> expected;
    if (c.touch)
        expected.push_back({Kind::touchBegin, kDepthPort});
    for (int i = 1; i <= kSteps; ++i)
        expected.push_back(
            write(kDepthPort, float(kDepthDefault + c.stepPerPoint * kStepPoints * i)));
    if (c.touch)
        expected.push_back({Kind::touchEnd, kDepthPort});
    expectCalls(host.calls(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobDrag,
                         ::testing::Values(DragCase{"plain", true, false, 0.005},
                                           DragCase{"shiftIsFiner", true, true, 0.001},
                                           DragCase{"hostWithoutTouch", false, false, 0.005}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wheel has no press and release around its steps, so each notch is a gesture of its own:
// touch, write, release. 0.02 a notch, 0.005 with Shift.
TEST_F(EditorInHost, EachWheelNotchIsAGestureOfItsOwn) {
    EditorHost host({});
    ASSERT_EQ(host.error(), "");
    struct Notch {
        bool up;
        bool shift;
        float value;
    };
    const Notch notches[] = {
        {true, false, 0.52f}, {true, false, 0.54f}, {true, true, 0.545f}, {false, false, 0.525f}};
    std::vector<Call> expected;
    for (const Notch& notch : notches) {
        host.wheel(kLargeDepthKnob, notch.up, notch.shift);
        expected.insert(expected.end(), {{Kind::touchBegin, kDepthPort},
                                         write(kDepthPort, notch.value),
                                         {Kind::touchEnd, kDepthPort}});
    }
    expectCalls(host.calls(), expected);
}

// A value from the host moves the knob and is not written back; a double click then writes the
// default, inside the click's gesture.
TEST_F(EditorInHost, DoubleClickWritesTheDefault) {
    EditorHost host({});
    ASSERT_EQ(host.error(), "");
    host.portEvent(kDepthPort, 0.8f);
    host.idle();
    EXPECT_TRUE(host.calls().empty());
    host.doubleClick(kLargeDepthKnob);
    expectCalls(host.calls(), {{Kind::touchBegin, kDepthPort},
                               write(kDepthPort, kDepthDefault),
                               {Kind::touchEnd, kDepthPort}});
}

TEST_F(EditorInHost, PortEventMovesTheKnobWithoutWritingBack) {
    EditorHost host({});
    ASSERT_EQ(host.error(), "");
    expectLooksLike(host.picture(), toolPicture("", 1, "basic"), "basic");
    host.portEvent(kDepthPort, 0.9f);
    host.idle();
    EXPECT_TRUE(host.calls().empty());
    expectLooksLike(host.picture(), toolPicture("--set depth=0.9", 1, "depth"), "depth");
}

// Pixels that differ by more than the tolerance, inside and outside the LED's square (window
// rows count down from the top).
std::pair<int, int> ledDifferences(const Picture& a, const Picture& b) {
    int inside = 0, outside = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const RGB8 p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) <= kPictureTolerance &&
                std::abs(p.g - q.g) <= kPictureTolerance &&
                std::abs(p.b - q.b) <= kPictureTolerance)
                continue;
            const bool inLed =
                x >= kLedLeft && x < kLedLeft + kLedSize && y >= kLedTop && y < kLedTop + kLedSize;
            ++(inLed ? inside : outside);
        }
    return {inside, outside};
}

// A click on the footswitch bypasses the effect through the enabled port, inside its click's
// gesture, and darkens the LED and nothing else; the port's value from the host lights it again
// and is not written back.
TEST_F(EditorInHost, TheFootswitchWritesTheEnabledPortAndTheLedFollowsIt) {
    EditorHost host({});
    ASSERT_EQ(host.error(), "");
    const Picture basic = toolPicture("", 1, "basic");
    constexpr std::uint32_t kEnabledPort = LV2::kEnabledPort;

    host.click(kFootswitch);
    expectCalls(
        host.calls(),
        {{Kind::touchBegin, kEnabledPort}, write(kEnabledPort, 0), {Kind::touchEnd, kEnabledPort}});
    const Picture bypassed = host.picture();
    bypassed.writePNG(outputPath("bypassed"));
    const auto [inside, outside] = ledDifferences(bypassed, basic);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 300);

    host.portEvent(kEnabledPort, 1.0f);
    host.idle();
    expectLooksLike(host.picture(), basic, "enabled");
    host.portEvent(kEnabledPort, 0.0f);
    host.idle();
    EXPECT_EQ(differingPixels(host.picture(), bypassed, 0), 0);
    EXPECT_EQ(host.calls().size(), 3u);
}

TEST_F(EditorInHost, ScaleFactorTwoDrawsTheTwiceSizedPicture) {
    EditorHost host({.scaleFactor = 2.0f, .touch = true});
    ASSERT_EQ(host.error(), "");
    EXPECT_EQ(host.windowWidth(), 800);
    EXPECT_EQ(host.windowHeight(), 1280);
    EXPECT_EQ(host.requestedWidth(), 800);
    EXPECT_EQ(host.requestedHeight(), 1280);
    expectLooksLike(host.picture(), toolPicture("", 2, "basic@2x"), "basic@2x");
}

// The toggle writes Advanced = 1 within its click's gesture; the switch then fades over
// 0.3 s on the host's clock: at the click the window still shows basic mode, half-way it shows
// the two layouts half and half, and at the end the six small knobs as `quavelle editor
// --advanced` draws them.
TEST_F(EditorInHost, AdvancedClickWritesTheModeAndFadesToTheSmallKnobs) {
    EditorHost host({});
    ASSERT_EQ(host.error(), "");
    const Picture basic = toolPicture("", 1, "basic");
    const Picture advanced = toolPicture("--advanced", 1, "advanced");

    host.click(kAdvancedToggle);
    expectCalls(host.calls(), {{Kind::touchBegin, kAdvancedPort},
                               write(kAdvancedPort, 1),
                               {Kind::touchEnd, kAdvancedPort}});
    expectLooksLike(host.picture(), basic, "start");

    host.advanceClock(kModeSwitchSeconds / 2);
    host.idle();
    const Picture middle = host.picture();
    middle.writePNG(outputPath("middle"));

    host.advanceClock(kModeSwitchSeconds / 2);
    host.idle();
    expectLooksLike(host.picture(), advanced, "end");

    // Where only the pedal image fades, between the toggle (below 35) and the small knobs
    // (above 375), the middle frame is the mean of the two layouts: ease-in-ease-out is
    // half-way at half the time. Window rows count down from the top.
    constexpr int kLeft = 40, kRight = 360, kTop = 640 - 320, kBottom = 640 - 60;
    int fading = 0;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x) {
            const RGB8 from = basic.at(x, y), to = advanced.at(x, y), shown = middle.at(x, y);
            if (std::abs(from.r - to.r) + std::abs(from.g - to.g) + std::abs(from.b - to.b) < 24)
                continue;
            ++fading;
            EXPECT_NEAR(shown.r, (from.r + to.r) / 2.0, kPictureTolerance + 1) << x << ", " << y;
            EXPECT_NEAR(shown.g, (from.g + to.g) / 2.0, kPictureTolerance + 1) << x << ", " << y;
            EXPECT_NEAR(shown.b, (from.b + to.b) / 2.0, kPictureTolerance + 1) << x << ", " << y;
        }
    EXPECT_GT(fading, 1000);
}

// The clock is the process's, and an editor opened without a host clock after one that had
// it goes back to the real clock: its switch ends by itself. Waited for, with a bound for a
// switch that never ends, not a measure of how long it takes.
TEST_F(EditorInHost, WithoutAHostClockTheSwitchEndsOnTheRealClock) {
    { EditorHost onHostClock({}); }
    EditorHost host({.scaleFactor = std::nullopt, .touch = true, .clock = false});
    ASSERT_EQ(host.error(), "");
    const Picture advanced = toolPicture("--advanced", 1, "advanced");
    host.click(kAdvancedToggle);
    constexpr auto kBound = std::chrono::seconds(20);
    const auto start = std::chrono::steady_clock::now();
    while (differingPixels(host.picture(), advanced, kPictureTolerance) != 0 &&
           std::chrono::steady_clock::now() - start < kBound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        host.idle();
    }
    expectLooksLike(host.picture(), advanced, "end");
}

// A parent that is no window, or one the host destroys while the UI lives: the UI refuses or
// goes quiet, the process lives on, and an error on another connection still reaches the
// handler the process had.
struct ParentCase {
    const char* name;
    std::optional<unsigned long> parent; // else the host's own, destroyed after a frame
};

const ParentCase kParentCases[] = {
    {"notAWindow", 0x7ffffff0},
    {"anIdOfAllOnes", 0xffffffff},
    {"destroyedByTheHost", std::nullopt},
};

void PrintTo(const ParentCase& c, std::ostream* os) {
    *os << c.name;
}

class BadParent : public EditorInHost, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(BadParent, CostsTheEditorItsWindowNotTheHostItsProcess) {
    const ParentCase& c = GetParam();
    const XErrorCounter counter;
    {
        EditorHost host(EditorHost::Options{.parent = c.parent});
        if (c.parent) {
            EXPECT_EQ(host.error(), "instantiate failed");
        } else {
            ASSERT_EQ(host.error(), "");
            host.idle();
            host.destroyParent();
            host.idle();
            host.advanceClock(1);
            host.idle();
        }
        EXPECT_EQ(counter.count(), 0) << "the UI's errors reached the process's handler";
        XErrorCounter::provoke();
        EXPECT_EQ(counter.count(), 1) << "an error of another connection went astray";
    } // cleanup, after the parent is gone
    XErrorCounter::provoke();
    EXPECT_EQ(counter.count(), 2);
    EXPECT_TRUE(counter.installed()) << "the process's handler was replaced";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadParent, ::testing::ValuesIn(kParentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Readings of the host's clock the run loop cannot take: idle returns at once and the time
// stays where it was; a sound reading afterwards moves the editor on as before.
TEST_F(EditorInHost, ClockReadingsItCannotUseLeaveTheTime) {
    EditorHost host({});
    ASSERT_EQ(host.error(), "");
    const double start = host.clock();
    for (const double reading :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
          -std::numeric_limits<double>::infinity(), start - 50.0, 1e300}) {
        host.setClock(reading);
        const auto begun = std::chrono::steady_clock::now();
        host.idle();
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5)) << reading;
    }
    // The last reading (1e300) moved the time on by the longest step alone; from a clock just
    // past that, the switch to the advanced page runs its course as ever.
    host.setClock(start + 20);
    host.idle();
    host.click(kAdvancedToggle);
    host.advanceClock(kModeSwitchSeconds + 0.1);
    host.idle();
    expectLooksLike(host.picture(), toolPicture("--advanced", 1, "clock"), "clock");
}

} // namespace
} // namespace Quavelle::Test
