// The pedal editor as the CLAP GUI, in the suite's own host on an X server of each test's own:
// embedded in the host's window at its scale with the component's picture (artwork and labels
// from the bundle inside the binary), driven by the host's timer and descriptor, a knob dragged
// and the footswitch clicked with xdotool reaching the host as gestures around values, the
// host's values moving the panel, and GUI calls at the wrong time refused.

#include "ClapHost.h"
#include "HostWindow.h"
#include "Picture.h"
#include "PluginInstance.h"
#include "XvfbServer.h"
#include "params/ParamInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace Quavelle::Test {
namespace {

using namespace Quavelle::Clap;

const PluginVariant& kStereo = kVariants[0];

// Pixels of the 400 x 640 panel from its top: the large Depth knob's centre, the footswitch,
// and the square of the LED.
constexpr int kDepthKnobX = 202, kDepthKnobY = 640 - 462;
constexpr int kFootswitchX = 200, kFootswitchY = 640 - 190;
constexpr int kLedLeft = 170, kLedTop = 640 - 340, kLedSize = 60;
// The window shows the panel over the editor window's grey (0.2) where the panel is clear;
// flattening the tool's transparent picture after the fact rounds once more.
constexpr std::uint8_t kWindowGrey = 51;
constexpr int kPictureTolerance = 2;

std::string outputPath(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return std::string(QUAVELLE_CLAP_TEST_OUTPUT) + "/" + name + "-" + suffix + ".png";
}

// What `quavelle editor` draws, as the window shows it.
Picture toolPicture(double scale, const std::string& arguments = "") {
    const std::string path = outputPath("expected");
    const std::string command = "'" QUAVELLE_TOOL "' editor --scale " + std::to_string(scale) +
                                " " + arguments + " --png '" + path + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    auto picture = Picture::readFlattened(path, kWindowGrey);
    EXPECT_TRUE(picture.has_value()) << path;
    return picture ? *picture : Picture(0, 0);
}

int differingInsideLed(const Picture& a, const Picture& b) {
    int differing = 0;
    for (int y = kLedTop; y < kLedTop + kLedSize; ++y)
        for (int x = kLedLeft; x < kLedLeft + kLedSize; ++x) {
            const RGB8 p = a.at(x, y), q = b.at(x, y);
            differing += std::abs(p.r - q.r) > kPictureTolerance ||
                         std::abs(p.g - q.g) > kPictureTolerance ||
                         std::abs(p.b - q.b) > kPictureTolerance;
        }
    return differing;
}

class ClapEditor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        parent_ = std::make_unique<HostWindow>(1000, 1350);
        ASSERT_TRUE(parent_->opened());
        ASSERT_TRUE(plugin_.valid());
        gui_ = plugin_.extension<PluginGui>(kExtGui);
        ASSERT_NE(gui_, nullptr);
    }

    const Plugin* plugin() const { return plugin_.plugin(); }

    // The GUI up in the host's window at a scale.
    void open(double scale = 1) {
        ASSERT_TRUE(gui_->isApiSupported(plugin(), kWindowApiX11, false));
        ASSERT_TRUE(gui_->create(plugin(), kWindowApiX11, false));
        ASSERT_TRUE(gui_->setScale(plugin(), scale));
        Clap::Window window{kWindowApiX11, {}};
        window.x11 = parent_->id();
        ASSERT_TRUE(gui_->setParent(plugin(), &window));
        ASSERT_TRUE(gui_->show(plugin()));
    }

    // One turn of the host's main loop: its timers, and the descriptors (as if readable).
    void turn() {
        const auto* timer = plugin_.extension<PluginTimerSupport>(kExtTimerSupport);
        const auto* descriptors = plugin_.extension<PluginPosixFdSupport>(kExtPosixFdSupport);
        for (const auto& [id, period] : std::map(host_.timers))
            timer->onTimer(plugin(), id);
        for (const auto& [fd, flags] : std::map(host_.descriptors))
            descriptors->onFd(plugin(), fd, kPosixFdRead);
    }

    // Runs xdotool, then turns the loop and flushes (the plug-in is inactive, so the main thread
    // flushes) until the host has heard a gesture end or a second has passed.
    OutputEventList act(const std::string& xdotool) {
        const std::string command = "xdotool " + xdotool;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        OutputEventList heard;
        for (int i = 0; i < 100; ++i) {
            turn();
            plugin_.params().flush(plugin(), nullptr, heard.list());
            if (!heard.events().empty() && heard.events().back().type == kEventParamGestureEnd)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return heard;
    }

    Picture picture() const { return parent_->editorPicture(); }

    void expectLooksLike(const Picture& expected, const std::string& name) {
        const Picture window = picture();
        const int differing = differingPixels(window, expected, kPictureTolerance);
        if (differing != 0)
            window.writePNG(outputPath(name + "-window"));
        EXPECT_EQ(differing, 0) << name << ": the window differs from `quavelle editor`; see "
                                << outputPath(name + "-window");
    }

    XvfbServer xvfb_{"1024x1400x24"};
    std::unique_ptr<HostWindow> parent_;
    ClapHost host_{{}};
    PluginInstance plugin_{host_, kStereo};
    const PluginGui* gui_ = nullptr;
};

class ClapEditorAtScale : public ClapEditor, public ::testing::WithParamInterface<double> {};

TEST_P(ClapEditorAtScale, ShowsTheComponentsPanelInTheHostsWindow) {
    const double scale = GetParam();
    ASSERT_TRUE(gui_->create(plugin(), kWindowApiX11, false));
    ASSERT_TRUE(gui_->setScale(plugin(), scale));
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui_->getSize(plugin(), &width, &height));
    EXPECT_EQ(width, std::uint32_t(400 * scale));
    EXPECT_EQ(height, std::uint32_t(640 * scale));
    Clap::Window window{kWindowApiX11, {}};
    window.x11 = parent_->id();
    ASSERT_TRUE(gui_->setParent(plugin(), &window));
    // Driven by a timer at its frame rate and by the X connection's descriptor.
    ASSERT_EQ(host_.timers.size(), 1u);
    EXPECT_EQ(host_.timers.begin()->second, 16u);
    ASSERT_EQ(host_.descriptors.size(), 1u);
    EXPECT_EQ(host_.descriptors.begin()->second, kPosixFdRead);
    ASSERT_TRUE(gui_->getSize(plugin(), &width, &height));
    EXPECT_EQ(width, std::uint32_t(400 * scale));
    EXPECT_TRUE(gui_->setSize(plugin(), width, height));
    EXPECT_FALSE(gui_->setSize(plugin(), width + 1, height));
    turn();
    // The artwork, the labels and the version come from the bundle the binary carries.
    expectLooksLike(toolPicture(scale), "panel");

    gui_->destroy(plugin());
    EXPECT_TRUE(host_.timers.empty());
    EXPECT_TRUE(host_.descriptors.empty());
}

INSTANTIATE_TEST_SUITE_P(Scales, ClapEditorAtScale, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "1x" : "2x"; });

// A drag of the large Depth knob, up the screen: one gesture on Depth from press to release, the
// values inside it rising, the last one the plug-in's own; the host is asked for a flush.
TEST_F(ClapEditor, KnobDragReachesTheHostAsOneGesture) {
    open();
    const auto x = std::to_string(kDepthKnobX);
    const OutputEventList heard =
        act("mousemove " + x + " " + std::to_string(kDepthKnobY) + " mousedown 1 mousemove " + x +
            " " + std::to_string(kDepthKnobY - 20) + " mousemove " + x + " " +
            std::to_string(kDepthKnobY - 40) + " mouseup 1");
    const auto& events = heard.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, kEventParamGestureBegin);
    EXPECT_EQ(events.front().id, kParamDepth);
    EXPECT_EQ(events.back().type, kEventParamGestureEnd);
    EXPECT_EQ(events.back().id, kParamDepth);
    double previous = kParamInfos[kParamDepth].defaultValue;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].type, kEventParamValue) << i;
        EXPECT_EQ(events[i].id, kParamDepth) << i;
        EXPECT_GT(events[i].value, previous) << i;
        previous = events[i].value;
    }
    EXPECT_FLOAT_EQ(plugin_.value(kParamDepth), events[events.size() - 2].value);
    EXPECT_GT(host_.flushRequests, 0);
}

// The footswitch bypasses through the bypass parameter, inside a gesture of its own, and the LED
// goes dark; the host's values (its bypass off, automation) move the panel, and nothing goes
// back to the host.
TEST_F(ClapEditor, FootswitchUsesTheBypassParameterAndThePanelFollowsTheHost) {
    open();
    const Picture lit = picture();
    const OutputEventList heard = act("mousemove " + std::to_string(kFootswitchX) + " " +
                                      std::to_string(kFootswitchY) + " click 1");
    const auto& events = heard.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, kEventParamGestureBegin);
    EXPECT_EQ(events[1].type, kEventParamValue);
    EXPECT_EQ(events[1].value, 1.0);
    EXPECT_EQ(events[2].type, kEventParamGestureEnd);
    for (const ReceivedEvent& event : events)
        EXPECT_EQ(event.id, kParamBypass);
    EXPECT_EQ(plugin_.value(kParamBypass), 1.0);
    turn();
    EXPECT_GT(differingInsideLed(picture(), lit), 0) << "the LED is dark";

    InputEventList fromHost;
    fromHost.addValue(0, kParamBypass, 0);
    fromHost.addValue(0, kParamDepth, 0.9);
    OutputEventList echoed;
    plugin_.params().flush(plugin(), fromHost.list(), echoed.list());
    turn();
    turn();
    plugin_.params().flush(plugin(), nullptr, echoed.list());
    EXPECT_TRUE(echoed.events().empty());
    expectLooksLike(toolPicture(1, "--set depth=0.9"), "host-values");
}

// GUI calls out of order or beyond what the editor offers are refused and leave no timer.
TEST_F(ClapEditor, RefusesWhatItCannotDo) {
    EXPECT_FALSE(gui_->isApiSupported(plugin(), kWindowApiX11, true));
    EXPECT_FALSE(gui_->isApiSupported(plugin(), "wayland", false));
    EXPECT_FALSE(gui_->isApiSupported(plugin(), nullptr, false));
    EXPECT_FALSE(gui_->create(plugin(), kWindowApiX11, true));
    std::uint32_t width = 0, height = 0;
    EXPECT_FALSE(gui_->getSize(plugin(), &width, &height));
    Clap::Window window{kWindowApiX11, {}};
    window.x11 = parent_->id();
    EXPECT_FALSE(gui_->setParent(plugin(), &window)) << "before create";
    gui_->destroy(plugin());

    ASSERT_TRUE(gui_->create(plugin(), kWindowApiX11, false));
    EXPECT_FALSE(gui_->create(plugin(), kWindowApiX11, false));
    for (double scale : {0.0, -1.0, 9.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(gui_->setScale(plugin(), scale)) << scale;
    EXPECT_FALSE(gui_->canResize(plugin()));
    EXPECT_FALSE(gui_->setTransient(plugin(), &window));
    Clap::Window notAWindow{kWindowApiX11, {}};
    notAWindow.x11 = 0x7fffff;
    EXPECT_FALSE(gui_->setParent(plugin(), &notAWindow));
    Clap::Window other{"win32", {}};
    other.x11 = parent_->id();
    EXPECT_FALSE(gui_->setParent(plugin(), &other));
    EXPECT_FALSE(gui_->setParent(plugin(), nullptr));
    EXPECT_TRUE(host_.timers.empty());

    ASSERT_TRUE(gui_->setParent(plugin(), &window));
    EXPECT_FALSE(gui_->setParent(plugin(), &window)) << "a second window";
    EXPECT_FALSE(gui_->setScale(plugin(), 2)) << "once shown, the size stays";
    host_.mainThread = false;
    EXPECT_FALSE(gui_->getSize(plugin(), &width, &height));
    gui_->destroy(plugin());
    EXPECT_EQ(host_.timers.size(), 1u) << "destroy on another thread does nothing";
    host_.mainThread = true;
}

// A host may destroy the plug-in with its GUI open: the plug-in closes it on the way and gives
// back its timer and descriptor.
TEST_F(ClapEditor, DestroyedWithItsGuiOpenItGivesBackItsTimerAndDescriptor) {
    {
        PluginInstance other(host_, kStereo);
        const auto* gui = other.extension<PluginGui>(kExtGui);
        ASSERT_TRUE(gui->create(other.plugin(), kWindowApiX11, false));
        Clap::Window window{kWindowApiX11, {}};
        window.x11 = parent_->id();
        ASSERT_TRUE(gui->setParent(other.plugin(), &window));
        EXPECT_EQ(host_.timers.size(), 1u);
        EXPECT_EQ(host_.descriptors.size(), 1u);
    }
    EXPECT_TRUE(host_.timers.empty());
    EXPECT_TRUE(host_.descriptors.empty());
}

TEST(ClapEditorHost, WithoutTimersTheGuiIsNotCreated) {
    ClapHost host({.timers = false});
    PluginInstance plugin(host, kStereo);
    const auto* gui = plugin.extension<PluginGui>(kExtGui);
    EXPECT_TRUE(gui->isApiSupported(plugin.plugin(), kWindowApiX11, false));
    EXPECT_FALSE(gui->create(plugin.plugin(), kWindowApiX11, false));
}

} // namespace
} // namespace Quavelle::Test
