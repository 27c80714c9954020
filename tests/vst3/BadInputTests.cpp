// What a host can get wrong, as a table: a call at the wrong time or with a bad argument, on a
// component, controller or factory in a given state, and the format's result it must answer.
// Every case runs on objects of its own; none may take the process down.

#include "PluginInstance.h"
#include "TestBundle.h"
#include "params/ParamInfo.h"
#include "vst3/interfaces/PlugView.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace Quavelle::Test {
namespace {

using namespace VST3;

// NaN answers false to every ordered comparison, so a check written as "too low or too high" would
// let it through. The table uses it as a sample rate and as a normalized value, and expects
// kInvalidArgument each time.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a case starts from: a component and a controller just made, initialised (and
// connected), or set up and active as well.
enum class Stage { made, initialized, active };

// What a case calls on. Either `plugin` is set, or `component` and `controller` are, depending on
// the stage; the accessors choose by testing `plugin`, so a case is written the same way for each
// stage.
struct Subject {
    // Not owned: the test body keeps the PluginInstance in a unique_ptr and lends it here for one
    // call.
    PluginInstance* plugin = nullptr; // for initialized and active
    Ref<IComponent> component;        // for made
    Ref<IEditController> controller;  // for made
    IComponent& comp() { return plugin != nullptr ? plugin->component() : *component.get(); }
    IAudioProcessor& proc() {
        if (plugin != nullptr)
            return plugin->processor();
        // A made component has been asked for nothing but IComponent, so its processor side is
        // queried here. The reference goes into a member because the caller gets a plain C++
        // reference; a local Ref would be released on return.
        processor = component.query<IAudioProcessor>();
        return *processor.get();
    }
    IEditController& ctrl() { return plugin != nullptr ? plugin->controller() : *controller.get(); }
    // Filled by proc() for a made subject only, and replaced at each call. Members are destroyed
    // in reverse order, so this reference is released before the one in `component`.
    Ref<IAudioProcessor> processor;
    // The plug-in's input channels, as a well-formed call gives them.
    std::int32_t inputChannels = 2;
};

// One row of the table, run once per entry of kPluginCases. `name` also becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct Case {
    const char* name;
    Stage stage;
    // Has a single result to report everything through. A case that checks more than a return code
    // folds the extra checks in, and returns some code other than `expected` when one of them
    // fails.
    std::function<tresult(Subject&)> call;
    tresult expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// output would show the raw bytes of the struct, pointers included.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The rate comes first because most cases vary only that, while ProcessSetup is filled in the
// order mode, sample size, block, rate. The defaults are well formed, so a case spoils one field:
// setupAt(48000, kSample32, 0) gives {kRealtime, kSample32, 0, 48000}.
ProcessSetup setupAt(double rate, std::int32_t size = kSample32, std::int32_t block = 512,
                     std::int32_t mode = kRealtime) {
    return {mode, size, block, rate};
}

tresult setupWith(Subject& s, ProcessSetup setup) {
    return s.proc().setupProcessing(setup);
}

// One process call of 64 frames on buses as given; `breakIt` spoils what the case is about.
tresult
processWith(Subject& s,
            const std::function<void(ProcessData&, AudioBusBuffers&, AudioBusBuffers&)>& breakIt) {
    // Each buffer holds exactly the 64 frames announced below. They are static, so samples carry
    // over from one call to the next; that does no harm, as the cases look at the result code and
    // not at the audio.
    static std::vector<float> a(64), b(64), c(64), d(64);
    // The pointer lists are rebuilt for each call, so a case may overwrite an entry without
    // affecting the next one.
    float* ins[] = {a.data(), b.data()};
    float* outs[] = {c.data(), d.data()};
    AudioBusBuffers in{};
    // With one input channel, only the first pointer in `ins` is counted; the list has room for
    // two.
    in.numChannels = s.inputChannels;
    in.channelBuffers32 = ins;
    AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = outs;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 64;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    // Runs last, over a call that is valid so far. `data` points at `in` and `out`, so a change to
    // any of the three reaches process(); an empty lambda leaves the call well formed.
    breakIt(data, in, out);
    return s.proc().process(data);
}

// Goes to the factory directly, so that a case can pass a null class id or, with `withObject`
// false, a null place for the object, and see the raw result.
tresult createInstance(const char* cid, const Uid& iid, bool withObject = true) {
    void* object = nullptr;
    const tresult result =
        testModule().factory()->createInstance(cid, iid.data(), withObject ? &object : nullptr);
    // A call that succeeds against expectation still hands over a reference; it is dropped here so
    // that only the result code remains.
    if (object != nullptr)
        static_cast<FUnknown*>(object)->release();
    return result;
}

// A result that says a call gave nothing back when it returns no result code itself.
tresult nullIsFalse(const void* pointer) {
    return pointer == nullptr ? kResultFalse : kResultOk;
}

// Somewhere for the text cases to write. Its content is not read afterwards; those cases judge by
// the result code alone.
String128 gText{};

// Widens each char to one UTF-16 unit, which is right for ASCII only. `text` must not be null,
// since its length is measured first.
std::u16string u16(const char* text) {
    return std::u16string(text, text + std::strlen(text));
}

// The text is copied into a local string because the controller's parameter is not const. The
// value read is dropped: only whether the text was accepted matters here.
tresult parse(Subject& s, ParamID id, const char* text) {
    std::u16string value = u16(text);
    double normalized = 0;
    return s.ctrl().getParamValueByString(id, value.data(), normalized);
}

// Each row departs from a well-formed call in as little as possible, so the expected code can be
// put down to one cause. The order of rows has no meaning, and a new row becomes a new test with
// no other change.
const Case kCases[] = {
    // A component before initialize.
    {"activateBeforeInitialize", Stage::made, [](Subject& s) { return s.comp().setActive(1); },
     kNotInitialized},
    {"setUpBeforeInitialize", Stage::made, [](Subject& s) { return setupWith(s, setupAt(48000)); },
     kNotInitialized},
    {"saveBeforeInitialize", Stage::made,
     [](Subject& s) {
         // The stream itself is usable, so the state of the component is the only thing wrong with
         // the call.
         MemoryStream m;
         return s.comp().getState(&m);
     },
     kNotInitialized},
    {"restoreBeforeInitialize", Stage::made,
     [](Subject& s) {
         MemoryStream m;
         // Nothing has been written to this stream, yet the answer must be about the missing
         // initialize and not about the empty content.
         return s.comp().setState(&m);
     },
     kNotInitialized},
    {"activateBusBeforeInitialize", Stage::made,
     [](Subject& s) { return s.comp().activateBus(kAudio, kInput, 0, 1); }, kNotInitialized},
    {"arrangeBeforeInitialize", Stage::made,
     [](Subject& s) {
         // One arrangement serves as both the input and the output list, with one bus on each
         // side.
         SpeakerArrangement a = SpeakerArr::kStereo;
         return s.proc().setBusArrangements(&a, 1, &a, 1);
     },
     kNotInitialized},
    {"processBeforeInitialize", Stage::made,
     [](Subject& s) { return processWith(s, [](auto&, auto&, auto&) {}); }, kNotInitialized},
    {"terminateBeforeInitialize", Stage::made, [](Subject& s) { return s.comp().terminate(); },
     kResultFalse},
    // Initialised, not active.
    {"initializeTwice", Stage::initialized, [](Subject& s) { return s.comp().initialize(nullptr); },
     kResultFalse},
    {"processBeforeActivate", Stage::initialized,
     [](Subject& s) { return processWith(s, [](auto&, auto&, auto&) {}); }, kNotInitialized},
    {"setProcessingBeforeActivate", Stage::initialized,
     [](Subject& s) { return s.proc().setProcessing(1); }, kNotInitialized},
    {"rateZero", Stage::initialized, [](Subject& s) { return setupWith(s, setupAt(0)); },
     kInvalidArgument},
    {"rateNegative", Stage::initialized, [](Subject& s) { return setupWith(s, setupAt(-48000)); },
     kInvalidArgument},
    {"rateNaN", Stage::initialized, [](Subject& s) { return setupWith(s, setupAt(kNaN)); },
     kInvalidArgument},
    {"rateTooHigh", Stage::initialized, [](Subject& s) { return setupWith(s, setupAt(1e7)); },
     kInvalidArgument},
    {"doublePrecision", Stage::initialized,
     [](Subject& s) { return setupWith(s, setupAt(48000, kSample64)); }, kResultFalse},
    {"noSampleSize", Stage::initialized, [](Subject& s) { return setupWith(s, setupAt(48000, 7)); },
     kInvalidArgument},
    {"noBlockSize", Stage::initialized,
     [](Subject& s) { return setupWith(s, setupAt(48000, kSample32, 0)); }, kInvalidArgument},
    {"noProcessMode", Stage::initialized,
     [](Subject& s) { return setupWith(s, setupAt(48000, kSample32, 512, 9)); }, kInvalidArgument},
    {"canProcessNoSampleSize", Stage::initialized,
     [](Subject& s) { return s.proc().canProcessSampleSize(3); }, kInvalidArgument},
    {"eventBusInfo", Stage::initialized,
     [](Subject& s) {
         BusInfo b;
         return s.comp().getBusInfo(kEvent, kInput, 0, b);
     },
     kInvalidArgument},
    {"secondBusInfo", Stage::initialized,
     [](Subject& s) {
         // Bus indexes count from 0, so 1 asks for a second output bus.
         BusInfo b;
         return s.comp().getBusInfo(kAudio, kOutput, 1, b);
     },
     kInvalidArgument},
    {"noDirectionBusInfo", Stage::initialized,
     [](Subject& s) {
         BusInfo b;
         // 2 is neither kInput nor kOutput, so it must not be taken for one of them.
         return s.comp().getBusInfo(kAudio, 2, 0, b);
     },
     kInvalidArgument},
    {"secondArrangement", Stage::initialized,
     [](Subject& s) {
         SpeakerArrangement a;
         return s.proc().getBusArrangement(kInput, 1, a);
     },
     kInvalidArgument},
    {"activateEventBus", Stage::initialized,
     [](Subject& s) { return s.comp().activateBus(kEvent, kInput, 0, 1); }, kInvalidArgument},
    {"activateSecondBus", Stage::initialized,
     [](Subject& s) { return s.comp().activateBus(kAudio, kOutput, 1, 1); }, kInvalidArgument},
    {"arrangementsMissing", Stage::initialized,
     [](Subject& s) { return s.proc().setBusArrangements(nullptr, 1, nullptr, 1); },
     kInvalidArgument},
    {"arrangementsNegative", Stage::initialized,
     [](Subject& s) {
         // Both pointers are good and only the input count is wrong, so a null check alone does
         // not catch this.
         SpeakerArrangement a = 3;
         return s.proc().setBusArrangements(&a, -1, &a, 1);
     },
     kInvalidArgument},
    {"saveToNothing", Stage::initialized, [](Subject& s) { return s.comp().getState(nullptr); },
     kInvalidArgument},
    {"restoreFromNothing", Stage::initialized,
     [](Subject& s) { return s.comp().setState(nullptr); }, kInvalidArgument},
    {"controllerIdToNothing", Stage::initialized,
     [](Subject& s) { return s.comp().getControllerClassId(nullptr); }, kInvalidArgument},
    {"queryToNothing", Stage::initialized,
     [](Subject& s) { return s.comp().queryInterface(IComponent::kIID.data(), nullptr); },
     kInvalidArgument},
    {"queryUnknown", Stage::initialized,
     [](Subject& s) {
         // Starts as a non-null address so that the case can tell whether a refused query clears
         // it. If the pointer is left as it was, the case returns kInternalError, even when the
         // result code was right.
         void* o = &s;
         const tresult r = s.comp().queryInterface(IPlugView::kIID.data(), &o);
         return o == nullptr ? r : kInternalError;
     },
     kNoInterface},
    // Active.
    {"activateTwice", Stage::active, [](Subject& s) { return s.comp().setActive(1); },
     kResultFalse},
    {"initializeWhileActive", Stage::active,
     [](Subject& s) { return s.comp().initialize(nullptr); }, kResultFalse},
    {"setUpWhileActive", Stage::active, [](Subject& s) { return setupWith(s, setupAt(44100)); },
     kResultFalse},
    {"arrangeWhileActive", Stage::active,
     [](Subject& s) {
         // Stereo to stereo and mono to stereo are both tried, so a variant with one input channel
         // and one with two each meet a layout of their own width. Both must be refused with
         // kResultFalse; any other answer to either turns into kResultOk and fails the case.
         SpeakerArrangement a[] = {SpeakerArr::kStereo, SpeakerArr::kMono};
         return s.proc().setBusArrangements(&a[0], 1, &a[0], 1) == kResultFalse &&
                        s.proc().setBusArrangements(&a[1], 1, &a[0], 1) == kResultFalse
                    ? kResultFalse
                    : kResultOk;
     },
     kResultFalse},
    {"processWellFormed", Stage::active,
     [](Subject& s) { return processWith(s, [](auto&, auto&, auto&) {}); }, kResultOk},
    {"processDoubles", Stage::active,
     [](Subject& s) {
         // Only the announced size changes; the buffers remain 64 floats, 256 bytes, where 64
         // doubles would take 512. The call must be refused before any sample is touched. Asking
         // for doubles at setup is answered differently, with kResultFalse, in doublePrecision.
         return processWith(s,
                            [](ProcessData& d, auto&, auto&) { d.symbolicSampleSize = kSample64; });
     },
     kInvalidArgument},
    {"processNegativeFrames", Stage::active,
     [](Subject& s) {
         return processWith(s, [](ProcessData& d, auto&, auto&) { d.numSamples = -1; });
     },
     kInvalidArgument},
    {"processMonoOutput", Stage::active,
     [](Subject& s) {
         return processWith(s, [](auto&, auto&, AudioBusBuffers& o) { o.numChannels = 1; });
     },
     kInvalidArgument},
    {"processNoChannelList", Stage::active,
     [](Subject& s) {
         // The channel count stays at 2, so the count looks right while there is no list to read.
         return processWith(s,
                            [](auto&, auto&, AudioBusBuffers& o) { o.channelBuffers32 = nullptr; });
     },
     kInvalidArgument},
    {"processMissingChannel", Stage::active,
     [](Subject& s) {
         // Writes into the pointer list local to processWith, so the missing channel lasts for
         // this call only.
         return processWith(
             s, [](auto&, auto&, AudioBusBuffers& o) { o.channelBuffers32[1] = nullptr; });
     },
     kInvalidArgument},
    {"processThreeInputs", Stage::active,
     [](Subject& s) {
         // The list holds two pointers, so the count has to be refused before a third is read.
         return processWith(s, [](auto&, AudioBusBuffers& i, auto&) { i.numChannels = 3; });
     },
     kInvalidArgument},
    {"processMissingInputChannel", Stage::active,
     [](Subject& s) {
         // Static so that the inner lambda can name it without a capture. Both entries are null,
         // so the case holds for one input channel as well as two.
         static float* none[] = {nullptr, nullptr};
         return processWith(s, [](auto&, AudioBusBuffers& i, auto&) { i.channelBuffers32 = none; });
     },
     kInvalidArgument},
    {"deactivateTwice", Stage::active,
     [](Subject& s) {
         // The first call does the real deactivation and its result is dropped. The repeat must
         // still answer kResultOk, unlike a repeated activation, which answers kResultFalse in
         // activateTwice.
         s.comp().setActive(0);
         return s.comp().setActive(0);
     },
     kResultOk},
    {"terminateWhileActive", Stage::active,
     [](Subject& s) {
         // Two checks in one: terminate must succeed on an active component, and process must then
         // answer kNotInitialized. If terminate returns something else, that code is passed on so
         // the failure shows it.
         const tresult r = s.comp().terminate();
         return r == kResultOk ? processWith(s, [](auto&, auto&, auto&) {}) : r;
     },
     kNotInitialized},
    // A controller before initialize.
    {"controllerStateBeforeInitialize", Stage::made,
     [](Subject& s) {
         MemoryStream m;
         return s.ctrl().setComponentState(&m);
     },
     kNotInitialized},
    {"controllerSaveBeforeInitialize", Stage::made,
     [](Subject& s) {
         MemoryStream m;
         return s.ctrl().getState(&m);
     },
     kNotInitialized},
    {"setValueBeforeInitialize", Stage::made,
     [](Subject& s) { return s.ctrl().setParamNormalized(kParamMix, 0.3); }, kNotInitialized},
    {"handlerBeforeInitialize", Stage::made,
     [](Subject& s) {
         // The handler is gone as soon as the lambda returns, so a controller that refuses it must
         // not keep the pointer either.
         RecordingHandler h;
         return s.ctrl().setComponentHandler(&h);
     },
     kNotInitialized},
    {"viewBeforeInitialize", Stage::made,
     [](Subject& s) { return nullIsFalse(s.ctrl().createView(kEditorViewType)); }, kResultFalse},
    {"controllerTerminateBeforeInitialize", Stage::made,
     [](Subject& s) { return s.ctrl().terminate(); }, kResultFalse},
    // An initialised controller.
    {"controllerInitializeTwice", Stage::initialized,
     [](Subject& s) { return s.ctrl().initialize(nullptr); }, kResultFalse},
    {"parameterBeforeTheFirst", Stage::initialized,
     [](Subject& s) {
         ParameterInfo i;
         return s.ctrl().getParameterInfo(-1, i);
     },
     kInvalidArgument},
    {"parameterAfterTheLast", Stage::initialized,
     [](Subject& s) {
         ParameterInfo i;
         // Indexes count from 0, so 8 is the first one past the end of eight parameters. Adding a
         // parameter means raising this number.
         return s.ctrl().getParameterInfo(8, i);
     },
     kInvalidArgument},
    {"textOfUnknownId", Stage::initialized,
     [](Subject& s) { return s.ctrl().getParamStringByValue(99, 0.5, gText); }, kInvalidArgument},
    {"textOfNaN", Stage::initialized,
     [](Subject& s) { return s.ctrl().getParamStringByValue(kParamMix, kNaN, gText); },
     kInvalidArgument},
    {"textIntoNothing", Stage::initialized,
     [](Subject& s) { return s.ctrl().getParamStringByValue(kParamMix, 0.5, nullptr); },
     kInvalidArgument},
    {"valueOfNoText", Stage::initialized,
     [](Subject& s) {
         // Calls the controller directly because parse() cannot carry a null text.
         double v;
         return s.ctrl().getParamValueByString(kParamMix, nullptr, v);
     },
     kInvalidArgument},
    {"valueOfUnknownId", Stage::initialized, [](Subject& s) { return parse(s, 99, "0.5"); },
     kInvalidArgument},
    {"valueOfGarbage", Stage::initialized, [](Subject& s) { return parse(s, kParamMix, "lots"); },
     kResultFalse},
    {"valueOfWrongUnit", Stage::initialized,
     [](Subject& s) { return parse(s, kParamRate, "2 dB"); }, kResultFalse},
    {"valueOfOnForANumber", Stage::initialized,
     [](Subject& s) { return parse(s, kParamRate, "On"); }, kResultFalse},
    {"setUnknownId", Stage::initialized,
     [](Subject& s) { return s.ctrl().setParamNormalized(99, 0.5); }, kInvalidArgument},
    {"setNaN", Stage::initialized,
     [](Subject& s) { return s.ctrl().setParamNormalized(kParamMix, kNaN); }, kInvalidArgument},
    {"setOutOfRange", Stage::initialized,
     [](Subject& s) {
         // A value above the range is accepted and held at the upper end: 7 is stored as 1.0. NaN
         // has no nearest end, which is why setNaN expects a refusal instead.
         return s.ctrl().setParamNormalized(kParamMix, 7) == kResultOk &&
                        s.ctrl().getParamNormalized(kParamMix) == 1.0
                    ? kResultOk
                    : kInternalError;
     },
     kResultOk},
    {"unknownIdReadsZero", Stage::initialized,
     [](Subject& s) {
         // These two calls return a value and have no result code to refuse with. For an unknown
         // id the first must read 0 and the second must hand its input back unchanged, here 0.3.
         // The id 99 has to stay unused by real parameters, here and in the other rows that use
         // it.
         return s.ctrl().getParamNormalized(99) == 0 &&
                        s.ctrl().normalizedParamToPlain(99, 0.3) == 0.3
                    ? kResultOk
                    : kInternalError;
     },
     kResultOk},
    {"viewOfNoName", Stage::initialized,
     [](Subject& s) { return nullIsFalse(s.ctrl().createView(nullptr)); }, kResultFalse},
    {"viewOfAnotherName", Stage::initialized,
     [](Subject& s) { return nullIsFalse(s.ctrl().createView("inspector")); }, kResultFalse},
    {"controllerStateFromNothing", Stage::initialized,
     [](Subject& s) { return s.ctrl().setComponentState(nullptr); }, kInvalidArgument},
    {"controllerSaveToNothing", Stage::initialized,
     [](Subject& s) { return s.ctrl().getState(nullptr); }, kInvalidArgument},
    {"controllerTerminateTwice", Stage::initialized,
     [](Subject& s) {
         // The first call ends the controller properly and its result is dropped; the second finds
         // nothing left to end.
         s.ctrl().terminate();
         return s.ctrl().terminate();
     },
     kResultFalse},
    // The factory.
    {"factoryInfoToNothing", Stage::made,
     [](Subject&) { return testModule().factory()->getFactoryInfo(nullptr); }, kInvalidArgument},
    {"classBeforeTheFirst", Stage::made,
     [](Subject&) {
         // The factory rows ignore their Subject. They take the made stage, which still creates a
         // component and a controller, and they repeat for each plug-in variant.
         PClassInfo i;
         return testModule().factory()->getClassInfo(-1, &i);
     },
     kInvalidArgument},
    {"classAfterTheLast", Stage::made,
     [](Subject&) {
         // With three classes at 0 to 2, index 3 is the first past the end. Adding a class to the
         // factory means raising it here and in unicodeClassAfterTheLast.
         PClassInfo2 i;
         return testModule().factory()->getClassInfo2(3, &i);
     },
     kInvalidArgument},
    {"unicodeClassAfterTheLast", Stage::made,
     [](Subject&) {
         PClassInfoW i;
         return testModule().factory()->getClassInfoUnicode(3, &i);
     },
     kInvalidArgument},
    {"classToNothing", Stage::made,
     [](Subject&) { return testModule().factory()->getClassInfo(0, nullptr); }, kInvalidArgument},
    {"createNoClass", Stage::made,
     [](Subject&) { return createInstance(nullptr, IComponent::kIID); }, kInvalidArgument},
    {"createIntoNothing", Stage::made,
     [](Subject&) {
         // Class and interface are both real, leaving the null place for the object as the only
         // error. The temporary id lives until the end of the full expression, so its data() stays
         // valid during the call.
         return createInstance(uidFromHex(QUAVELLE_VST3_STEREO_UID).data(), IComponent::kIID,
                               false);
     },
     kInvalidArgument},
    {"createUnknownClass", Stage::made,
     [](Subject&) { return createInstance(IComponent::kIID.data(), IComponent::kIID); },
     kNoInterface},
    {"createComponentAsController", Stage::made,
     [](Subject&) {
         // A known class asked for an interface it lacks gives kNoInterface, the same code
         // createUnknownClass expects for an id that names no class.
         return createInstance(uidFromHex(QUAVELLE_VST3_MONO_UID).data(), IEditController::kIID);
     },
     kNoInterface},
    {"createControllerAsComponent", Stage::made,
     [](Subject&) {
         return createInstance(uidFromHex(QUAVELLE_VST3_CONTROLLER_UID).data(),
                               IAudioProcessor::kIID);
     },
     kNoInterface},
};

// Holds no state of its own; whatever a case needs is built in the test body, once for each
// plug-in variant.
class BadInput : public ::testing::TestWithParam<Case> {};

// For each plug-in variant, brings new objects to the stage the row asks for, makes the call once
// and compares the result. Nothing is shared between variants, so a case may leave its objects
// terminated or deactivated.
TEST_P(BadInput, AnswersTheFormatsResult) {
    const Case& c = GetParam();
    for (const PluginCase& plugin : kPluginCases) {
        // One test covers several variants, so a failure needs this to say which of them it came
        // from.
        SCOPED_TRACE(plugin.name);
        Subject subject;
        subject.inputChannels = std::int32_t(plugin.variant->audioInputs);
        std::unique_ptr<PluginInstance> instance;
        if (c.stage == Stage::made) {
            // Made through the factory and left alone. A PluginInstance would not do here, since
            // constructing one already brings the plug-in to the initialized stage.
            subject.component = testModule().create<IComponent>(plugin.uid());
            subject.controller =
                testModule().create<IEditController>(uidFromHex(QUAVELLE_VST3_CONTROLLER_UID));
            // A failed ASSERT leaves the test body, so a variant that cannot be made also ends the
            // run for those after it.
            ASSERT_TRUE(subject.component && subject.controller);
        } else {
            instance = std::make_unique<PluginInstance>(testModule(), plugin.uid());
            ASSERT_EQ(instance->error(), "");
            if (c.stage == Stage::active) {
                ASSERT_TRUE(instance->setUp(48000));
            }
            subject.plugin = instance.get();
        }
        // EXPECT and not ASSERT, so that a wrong answer from one variant does not hide the answers
        // of the rest.
        EXPECT_EQ(c.call(subject), c.expected);
    }
}

// Names each test after its row, as in Cases/BadInput.AnswersTheFormatsResult/rateNaN, so a single
// case can be picked with a filter. Without the naming function the suffix would be the row's
// index, which shifts when rows are added.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Quavelle::Test
