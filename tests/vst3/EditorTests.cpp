// The controller's view in a host of the test's own, on an X server of each test's own: the
// pedal editor embedded in the host's window, driven by the host's run loop (the X connection's
// descriptor and a timer). Real pointer input from xdotool reaches it as X events, and its
// changes reach the host inside begin and end edits: one per drag, one per wheel notch, one per
// click on the footswitch (the bypass). The window shows what `quavelle editor` draws, at the
// host's scale, with the host's values, which are not sent back.

#include "../lv2/HostWindow.h"
#include "../lv2/XvfbServer.h"
#include "PluginInstance.h"
#include "TestBundle.h"
#include "TestRunLoop.h"
#include "params/ParamInfo.h"
#include "vst3/interfaces/PlugView.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace Quavelle::Test {
namespace {

using namespace VST3;
using Kind = RecordingHandler::Call::Kind;

// Points of the 400 x 640 panel in X's coordinates (y down from the top): the large Depth
// knob's centre and the footswitch.
constexpr int kDepthX = 202, kDepthY = 640 - 462;
constexpr int kFootswitchX = 200, kFootswitchY = 640 - 190;
const double kDepthDefault = kParamInfos[kParamDepth].defaultValue;
// The large knob turns 0.005 a point, and 0.02 a wheel notch.
constexpr double kDragStep = 0.005, kWheelStep = 0.02;
// Values cross as floats.
constexpr double kValueTolerance = 1e-6;
// The window shows the panel over X11EditorWindow's grey (0.2); flattening a transparent
// picture over it after the fact rounds once more than drawing onto it.
constexpr std::uint8_t kWindowGrey = 51;
constexpr int kPictureTolerance = 2;

// A frame that offers no run loop: nothing would drive an editor in it.
class FrameWithoutRunLoop final : public HostObject<IPlugFrame> {
public:
    tresult resizeView(IPlugView*, ViewRect*) noexcept override { return kResultOk; }
};

class EditorView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        window_ = std::make_unique<HostWindow>(800, 1280);
        ASSERT_TRUE(window_->opened());
        ASSERT_EQ(plugin_.error(), "");
        view_ = Ref<IPlugView>::adopt(plugin_.controller().createView(kEditorViewType));
        ASSERT_TRUE(view_);
    }
    void TearDown() override {
        if (view_) {
            view_->removed();
            view_.reset();
        }
    }

    tresult attach() {
        view_->setFrame(&loop_);
        const tresult result =
            view_->attached(reinterpret_cast<void*>(window_->id()), kPlatformTypeX11EmbedWindowID);
        loop_.run(0.2);
        return result;
    }

    unsigned long editorWindow() const { return window_->editorWindow(); }

    // Runs xdotool with these arguments while the host's loop goes on, then a little longer.
    void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"xdotool"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        bool exited = false;
        loop_.run(20, [&] {
            exited = waitpid(pid, &status, WNOHANG) == pid;
            return exited;
        });
        if (!exited)
            waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        loop_.run(0.3);
    }

    std::vector<std::string> at(int x, int y) {
        return {"mousemove", "--window", std::to_string(editorWindow()), std::to_string(x),
                std::to_string(y)};
    }

    // What `quavelle editor` draws with these arguments, as the window shows it.
    static Picture toolPicture(const std::string& arguments, double scale,
                               const std::string& name) {
        const std::string path = std::string(QUAVELLE_VST3_TEST_OUTPUT) + "/" + name + ".png";
        const std::string command = std::string("'") + QUAVELLE_TOOL + "' editor --scale " +
                                    std::to_string(scale) + " " + arguments + " --png '" + path +
                                    "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        auto flattened = Picture::readFlattened(path, kWindowGrey);
        EXPECT_TRUE(flattened.has_value()) << path;
        return flattened ? *flattened : Picture(0, 0);
    }

    void expectLooksLike(const Picture& expected, const std::string& name) {
        const Picture shown = window_->editorPicture();
        const int differing = differingPixels(shown, expected, kPictureTolerance);
        if (differing != 0)
            shown.writePNG(std::string(QUAVELLE_VST3_TEST_OUTPUT) + "/" + name + "-window.png");
        EXPECT_EQ(differing, 0) << name << ": the window differs from `quavelle editor`";
    }

    static void expectCalls(const std::vector<RecordingHandler::Call>& actual,
                            const std::vector<RecordingHandler::Call>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i].kind, expected[i].kind) << "call " << i;
            EXPECT_EQ(actual[i].id, expected[i].id) << "call " << i;
            EXPECT_NEAR(actual[i].value, expected[i].value, kValueTolerance) << "call " << i;
        }
    }

    XvfbServer xvfb_{"1024x1400x24"};
    std::unique_ptr<HostWindow> window_;
    TestRunLoop loop_;
    PluginInstance plugin_{testModule(), uidFromHex(QUAVELLE_VST3_STEREO_UID)};
    Ref<IPlugView> view_;
};

// A drag of 40 points up is one edit: begun, each step performed, ended. The controller holds
// the last value, and the host, passing the edits to the processor, saves it with the state.
TEST_F(EditorView, ADragIsOneEditOfItsSteps) {
    ASSERT_EQ(attach(), kResultOk);
    std::vector<std::string> drag = at(kDepthX, kDepthY);
    drag.insert(drag.end(), {"mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
        const auto move = at(kDepthX, kDepthY - 10 * step);
        drag.insert(drag.end(), move.begin(), move.end());
    }
    drag.insert(drag.end(), {"mouseup", "1"});
    xdotool(drag);

    std::vector<RecordingHandler::Call> expected = {{Kind::begin, kParamDepth}};
    for (int step = 1; step <= 4; ++step)
        expected.push_back({Kind::perform, kParamDepth, kDepthDefault + kDragStep * 10 * step});
    expected.push_back({Kind::end, kParamDepth});
    expectCalls(plugin_.handler().calls(), expected);
    EXPECT_NEAR(plugin_.controller().getParamNormalized(kParamDepth), 0.7, kValueTolerance);

    ParameterChanges changes;
    std::int32_t index = 0;
    for (const auto& call : plugin_.handler().calls())
        if (call.kind == Kind::perform)
            changes.queue(call.id).addPoint(0, call.value, index);
    ProcessData flush{};
    flush.symbolicSampleSize = kSample32;
    flush.inputParameterChanges = &changes;
    ASSERT_TRUE(plugin_.setUp(48000));
    ASSERT_EQ(plugin_.processor().process(flush), kResultOk);
    const std::string state = plugin_.componentState();
    const std::size_t depth = state.find("\ndepth=");
    ASSERT_NE(depth, std::string::npos) << state;
    EXPECT_EQ(std::stof(state.substr(depth + 7)), float(plugin_.handler().calls()[4].value))
        << state;
}

TEST_F(EditorView, EachWheelNotchIsAnEditOfItsOwn) {
    ASSERT_EQ(attach(), kResultOk);
    std::vector<std::string> wheel = at(kDepthX, kDepthY);
    wheel.insert(wheel.end(), {"click", "4", "click", "4", "click", "5"});
    xdotool(wheel);
    std::vector<RecordingHandler::Call> expected;
    for (const double value :
         {kDepthDefault + kWheelStep, kDepthDefault + 2 * kWheelStep, kDepthDefault + kWheelStep})
        expected.insert(expected.end(), {{Kind::begin, kParamDepth},
                                         {Kind::perform, kParamDepth, value},
                                         {Kind::end, kParamDepth}});
    expectCalls(plugin_.handler().calls(), expected);
}

TEST_F(EditorView, TheFootswitchEditsTheBypass) {
    ASSERT_EQ(attach(), kResultOk);
    std::vector<std::string> click = at(kFootswitchX, kFootswitchY);
    click.insert(click.end(), {"click", "1"});
    xdotool(click);
    expectCalls(plugin_.handler().calls(), {{Kind::begin, kParamBypass},
                                            {Kind::perform, kParamBypass, 1.0},
                                            {Kind::end, kParamBypass}});
    EXPECT_EQ(plugin_.controller().getParamNormalized(kParamBypass), 1.0);
}

// The panel with its artwork, found through the bundle; a value from the host moves the knob
// and is not sent back.
TEST_F(EditorView, ShowsThePanelAndTheHostsValues) {
    ASSERT_EQ(attach(), kResultOk);
    expectLooksLike(toolPicture("", 1, "basic"), "basic");
    ASSERT_EQ(plugin_.controller().setParamNormalized(kParamDepth, 0.9), kResultOk);
    loop_.run(0.2);
    expectLooksLike(toolPicture("--set depth=0.9", 1, "depth"), "depth");
    EXPECT_TRUE(plugin_.handler().calls().empty());
}

// The host's content scale, before the view is attached and after (the window made anew, and
// the frame asked for the new size).
TEST_F(EditorView, FollowsTheContentScale) {
    const auto scaling = view_.query<IPlugViewContentScaleSupport>();
    ASSERT_TRUE(scaling);
    ASSERT_EQ(scaling->setContentScaleFactor(2), kResultOk);
    ViewRect size{};
    ASSERT_EQ(view_->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, 800);
    EXPECT_EQ(size.bottom - size.top, 1280);
    ASSERT_EQ(attach(), kResultOk);
    expectLooksLike(toolPicture("", 2, "basic@2x"), "basic@2x");

    ASSERT_EQ(scaling->setContentScaleFactor(1), kResultOk);
    loop_.run(0.2);
    ASSERT_EQ(loop_.resizeRequests().size(), 1u);
    EXPECT_EQ(loop_.resizeRequests()[0].right, 400);
    EXPECT_EQ(loop_.resizeRequests()[0].bottom, 640);
    expectLooksLike(toolPicture("", 1, "basic"), "basic-after-2x");
    EXPECT_EQ(loop_.eventHandlerCount(), 1u);
    EXPECT_EQ(loop_.timerCount(), 1u);
    for (const float wrong : {0.0f, -1.0f, 9.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(scaling->setContentScaleFactor(wrong), kInvalidArgument) << wrong;
}

// Attached, the view has the run loop watch its X connection and keep a timer; removed, it
// lets go of both and of the frame's run loop. What it cannot embed it refuses.
TEST_F(EditorView, UsesTheRunLoopWhileAttachedAndRefusesWhatItCannotEmbed) {
    EXPECT_EQ(view_->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view_->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(
        view_->attached(reinterpret_cast<void*>(window_->id()), kPlatformTypeX11EmbedWindowID),
        kResultFalse); // no frame yet
    FrameWithoutRunLoop bare;
    view_->setFrame(&bare);
    EXPECT_EQ(
        view_->attached(reinterpret_cast<void*>(window_->id()), kPlatformTypeX11EmbedWindowID),
        kResultFalse);
    EXPECT_EQ(editorWindow(), 0u);
    view_->setFrame(&loop_);
    EXPECT_EQ(view_->attached(nullptr, kPlatformTypeX11EmbedWindowID), kInvalidArgument);
    EXPECT_EQ(view_->attached(reinterpret_cast<void*>(window_->id()), "HWND"), kResultFalse);
    EXPECT_EQ(view_->attached(reinterpret_cast<void*>(0x7fffff), kPlatformTypeX11EmbedWindowID),
              kResultFalse); // no such window
    EXPECT_EQ(view_->removed(), kResultFalse);

    ASSERT_EQ(attach(), kResultOk);
    EXPECT_EQ(loop_.eventHandlerCount(), 1u);
    EXPECT_EQ(loop_.timerCount(), 1u);
    EXPECT_NE(editorWindow(), 0u);
    EXPECT_EQ(
        view_->attached(reinterpret_cast<void*>(window_->id()), kPlatformTypeX11EmbedWindowID),
        kResultFalse);
    ViewRect size{};
    ASSERT_EQ(view_->getSize(&size), kResultOk);
    EXPECT_EQ(view_->onSize(&size), kResultOk);
    EXPECT_EQ(view_->canResize(), kResultFalse);
    EXPECT_EQ(view_->getSize(nullptr), kInvalidArgument);

    ASSERT_EQ(view_->removed(), kResultOk);
    EXPECT_EQ(loop_.eventHandlerCount(), 0u);
    EXPECT_EQ(loop_.timerCount(), 0u);
    EXPECT_EQ(loop_.references(), 1u);
    EXPECT_EQ(bare.references(), 1u);
    EXPECT_EQ(editorWindow(), 0u);
    EXPECT_EQ(view_->removed(), kResultFalse);
}

} // namespace
} // namespace Quavelle::Test
