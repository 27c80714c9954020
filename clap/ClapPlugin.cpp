/*
 * Puts the shared core behind CLAP's calls, checking the lifecycle flags and the calling thread
 * before work that depends on them. The calls nest: init, then activate, then startProcessing,
 * undone in the opposite order. The processing flags are atomic because the main and the audio
 * thread both read them. The host's parameter changes reach the core as events, in process or
 * flush. The editor's reach it at once through editorWrote, then wait in editorEvents_ until the
 * next process or flush passes them to the host.
 */
#include "clap/ClapPlugin.h"

#include "clap/ClapAudioPorts.h"
#include "clap/ClapGui.h"
#include "clap/ClapParameters.h"
#include "clap/ClapStateStream.h"
#include "clap/PluginCalls.h"
#include "formats/ParameterText.h"
#include "formats/PluginState.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Quavelle::Clap {

ClapPlugin* ClapPlugin::create(const Host& host, const PluginVariant& variant,
                               const PluginDescriptor& descriptor) {
    auto core = PluginCore::create(variant);
    if (!core)
        return nullptr;
    auto* plugin = new (std::nothrow) ClapPlugin(host, std::move(core), descriptor);
    // The constructor cannot return a failure, so a ClapGui that got no memory shows only as an
    // empty gui_. Deleting a null plugin does nothing, so one branch serves both failures.
    if (plugin == nullptr || !plugin->gui_) {
        delete plugin;
        return nullptr;
    }
    return plugin;
}

// The host and the descriptor are kept by address and must outlive the instance. ClapThreads notes
// the constructing thread as the main one, so construction belongs on the main thread.
ClapPlugin::ClapPlugin(const Host& host, std::unique_ptr<PluginCore> core,
                       const PluginDescriptor& descriptor)
    : host_(host), plugin_(pluginRecord(descriptor, this)), threads_(&host), core_(std::move(core)),
      gui_(new (std::nothrow) ClapGui(*this)) {}

ClapPlugin::~ClapPlugin() {
    // The editor goes first, while what it sends on its way out (a drag's gesture end) still
    // has somewhere to go; a plug-in being destroyed asks the host for nothing more.
    destroying_ = true;
    // Members are destroyed in reverse order of declaration, so without this line the event queue
    // would be gone before the editor that still pushes into it.
    gui_.reset();
}

ClapPlugin* ClapPlugin::of(const Plugin* plugin) {
    if (plugin == nullptr || plugin->pluginData == nullptr)
        return nullptr;
    auto* instance = static_cast<ClapPlugin*>(plugin->pluginData);
    // Only the record inside the instance counts: a copy of it carries the same pluginData but
    // lies at another address, and gets nullptr.
    return &instance->plugin_ == plugin ? instance : nullptr;
}

const void* ClapPlugin::hostExtension(const char* id) const {
    return initialised_ && host_.getExtension != nullptr ? host_.getExtension(&host_, id) : nullptr;
}

bool ClapPlugin::init() {
    if (initialised_ || !threads_.onMainThread())
        return false;
    // Set before the lookups below, since hostExtension answers nullptr while the flag is false.
    initialised_ = true;
    // From here on the host's thread-check, if it offers a complete one, decides the thread
    // questions; the check at the top of init still went by the thread's ID.
    threads_.useHostCheck(static_cast<const HostThreadCheck*>(hostExtension(kExtThreadCheck)));
    hostParams_ = static_cast<const HostParams*>(hostExtension(kExtParams));
    gui_->init();
    return true;
}

bool ClapPlugin::activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames) {
    // A range of 64 to 32 frames is refused, as is a maximum of 0; a minimum of 0 passes. The
    // range is only checked, and the core is prepared for the rate alone.
    if (!initialised_ || active_.load() || !threads_.onMainThread() || maxFrames == 0 ||
        minFrames > maxFrames)
        return false;
    // The only allocation, before the audio thread may call.
    if (!core_->prepare(sampleRate))
        return false;
    // Deactivating leaves the rate in place, so tail goes on answering with the last one.
    activeRate_.store(sampleRate);
    active_.store(true);
    return true;
}

void ClapPlugin::deactivate() {
    // A host that has not stopped processing first is ignored, so the audio thread never finds the
    // plug-in inactive in the middle of a run.
    if (active_.load() && !processing_.load() && threads_.onMainThread())
        active_.store(false);
}

bool ClapPlugin::startProcessing() {
    if (!active_.load() || processing_.load() || !threads_.onAudioThread())
        return false;
    processing_.store(true);
    return true;
}

void ClapPlugin::stopProcessing() {
    if (processing_.load() && threads_.onAudioThread())
        processing_.store(false);
}

void ClapPlugin::reset() {
    // Needs an active plug-in, whose core is prepared, but not a processing one.
    if (active_.load() && threads_.onAudioThread())
        core_->reset();
}

// Checks once per block every pointer that processFrames will use, so that one can index without
// checks. Only the first port of each direction is read, and channels beyond those needed are let
// through untouched.
bool ClapPlugin::buffersFit(const Process& process) const {
    if (process.audioInputsCount < 1 || process.audioOutputsCount < 1 ||
        process.audioInputs == nullptr || process.audioOutputs == nullptr)
        return false;
    const AudioBuffer& input = process.audioInputs[0];
    const AudioBuffer& output = process.audioOutputs[0];
    const std::uint32_t inputs = core_->variant().audioInputs;
    if (input.data32 == nullptr || output.data32 == nullptr || input.channelCount < inputs ||
        output.channelCount < kAudioOutputs)
        return false;
    for (std::uint32_t c = 0; c < inputs; ++c)
        if (input.data32[c] == nullptr)
            return false;
    for (std::uint32_t c = 0; c < kAudioOutputs; ++c)
        if (output.data32[c] == nullptr)
            return false;
    return true;
}

void ClapPlugin::processFrames(const Process& process, std::uint32_t start, std::uint32_t end) {
    // Two events on the same frame leave nothing to render between them.
    if (end <= start)
        return;
    const AudioBuffer& input = process.audioInputs[0];
    const AudioBuffer& output = process.audioOutputs[0];
    // There is room for two inputs, so a variant may have no more; with one, the second pointer
    // stays null.
    const float* inputs[2] = {};
    float* outputs[kAudioOutputs] = {};
    for (std::uint32_t c = 0; c < core_->variant().audioInputs; ++c)
        inputs[c] = input.data32[c] + start;
    for (std::uint32_t c = 0; c < kAudioOutputs; ++c)
        outputs[c] = output.data32[c] + start;
    core_->process(inputs, outputs, end - start);
}

ProcessStatus ClapPlugin::process(const Process* process) {
    // The null test comes first because buffersFit takes the block by reference.
    if (process == nullptr || !processing_.load(std::memory_order_relaxed) ||
        !threads_.onAudioThread() || !buffersFit(*process))
        return kProcessError;
    // The core already holds these values, so they go out before any audio is rendered, stamped
    // with the block's first frame.
    sendEditorEvents(process->outEvents);
    const std::uint32_t frames = process->framesCount;
    const InputEvents* in = process->inEvents;
    const std::uint32_t eventCount =
        in != nullptr && in->size != nullptr && in->get != nullptr ? in->size(in) : 0;
    std::uint32_t done = 0;
    // Each turn renders up to the event and then applies it. With 256 frames and events at 64, 32
    // and 300, the positions become 64, 64 and 256: frames 0 to 63 are rendered, then none, then
    // 64 to 255. The last event is heard from the next block on.
    for (std::uint32_t i = 0; i < eventCount; ++i) {
        const EventHeader* event = in->get(in, i);
        if (event == nullptr)
            continue;
        // Events come in time order; one out of order or past the block takes effect as soon
        // as it can.
        const std::uint32_t at = std::clamp(event->time, done, frames);
        processFrames(*process, done, at);
        done = at;
        applyEvent(*event);
    }
    // The rest of the block after the last event, or all of it when there was none.
    processFrames(*process, done, frames);
    // No channel is declared constant, so the host has to read every sample.
    process->audioOutputs[0].constantMask = 0;
    // Leaves it to the host to keep processing for as long as tail says after the input falls
    // silent.
    return kProcessTail;
}

void ClapPlugin::applyEvent(const EventHeader& event) {
    // The size is compared before the cast below, so a shorter event is never read past its end.
    // Events of other spaces or types are skipped.
    if (event.spaceId != kCoreEventSpace || event.type != kEventParamValue ||
        event.size < sizeof(ParamValueEvent))
        return;
    const auto& change = reinterpret_cast<const ParamValueEvent&>(event);
    // The core refuses unknown IDs and NaN, and brings the rest into range.
    core_->setValue(change.paramId, change.value);
}

// Without audio there are no frames to split at, so the events' times are not looked at and the
// list's order alone counts.
void ClapPlugin::applyEvents(const InputEvents* in) {
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return;
    const std::uint32_t count = in->size(in);
    for (std::uint32_t i = 0; i < count; ++i)
        if (const EventHeader* event = in->get(in, i))
            applyEvent(*event);
}

void ClapPlugin::sendEditorEvents(const OutputEvents* out) {
    if (out == nullptr || out->tryPush == nullptr)
        return;
    // front leaves the event in the queue and pop follows only a successful push. A refused event
    // is thus neither lost nor overtaken, and a gesture's begin stays ahead of its values and its
    // end.
    while (const EditorEvent* event = editorEvents_.front()) {
        bool sent = false;
        if (event->kind == EditorEvent::Kind::value) {
            ParamValueEvent change{};
            // The header's fields are size, time, space, type and flags; time 0 is the block's
            // first frame.
            change.header = {sizeof change, 0, kCoreEventSpace, kEventParamValue, 0};
            change.paramId = event->id;
            // In CLAP -1 matches any note, port, channel and key, so the change is for the whole
            // plug-in.
            change.noteId = -1;
            change.portIndex = change.channel = change.key = -1;
            change.value = event->value;
            sent = out->tryPush(out, &change.header);
        } else {
            ParamGestureEvent gesture{};
            const bool begins = event->kind == EditorEvent::Kind::gestureBegin;
            gesture.header = {sizeof gesture, 0, kCoreEventSpace,
                              begins ? kEventParamGestureBegin : kEventParamGestureEnd, 0};
            gesture.paramId = event->id;
            sent = out->tryPush(out, &gesture.header);
        }
        // A list that takes no more keeps the rest for the next call.
        if (!sent)
            return;
        editorEvents_.pop();
    }
}

bool ClapPlugin::audioPortInfo(std::uint32_t index, bool isInput, AudioPortInfo* info) const {
    return info != nullptr && threads_.onMainThread() &&
           ClapAudioPorts::info(core_->variant(), index, isInput, *info);
}

bool ClapPlugin::audioPortsConfig(std::uint32_t index, AudioPortsConfig* config) const {
    return config != nullptr && threads_.onMainThread() &&
           ClapAudioPorts::config(core_->variant(), index, *config);
}

bool ClapPlugin::selectAudioPortsConfig(Id configId) const {
    // With a single configuration there is nothing to switch: this only confirms the identifier,
    // and not while active.
    return configId == ClapAudioPorts::kConfigId && !active_.load() && threads_.onMainThread();
}

std::uint32_t ClapPlugin::paramCount() const {
    return threads_.onMainThread() ? ClapParameters::count() : 0;
}

bool ClapPlugin::paramInfo(std::uint32_t index, ParamInfo* info) const {
    return info != nullptr && threads_.onMainThread() && ClapParameters::info(index, *info);
}

bool ClapPlugin::paramValue(Id paramId, double* value) const {
    // The ID is checked before the core is asked for its value.
    if (value == nullptr || !isCoreValue(paramId) || !threads_.onMainThread())
        return false;
    *value = core_->value(paramId);
    return true;
}

bool ClapPlugin::paramValueToText(Id paramId, double value, char* buffer,
                                  std::uint32_t capacity) const {
    return threads_.onMainThread() && !std::isnan(value) &&
           ClapParameters::valueToText(paramId, value, buffer, capacity);
}

bool ClapPlugin::paramTextToValue(Id paramId, const char* text, double* value) const {
    if (text == nullptr || value == nullptr || !threads_.onMainThread())
        return false;
    const std::optional<double> parsed = ParameterText::parse(paramId, text);
    if (!parsed)
        return false;
    *value = *parsed;
    return true;
}

void ClapPlugin::flush(const InputEvents* in, const OutputEvents* out) {
    // While active the audio thread flushes, never alongside process; otherwise the main thread.
    if (!(active_.load() ? threads_.onAudioThread() : threads_.onMainThread()))
        return;
    applyEvents(in);
    sendEditorEvents(out);
}

bool ClapPlugin::saveState(const OutputStream* stream) const {
    return threads_.onMainThread() && ClapStateStream::writeAll(stream, core_->saveState());
}

bool ClapPlugin::loadState(const InputStream* stream) {
    if (!threads_.onMainThread())
        return false;
    const std::optional<std::string> bytes =
        ClapStateStream::readAll(stream, Quavelle::PluginState::kMaxBytes);
    // The stream is read to its end before the core sees any of it, so one that fails or runs too
    // long leaves the current state alone, and the host is asked to rescan only after a successful
    // load.
    if (!bytes || !core_->loadState(*bytes))
        return false;
    // The host's own controls show the restored values; the editor follows on its next idle.
    if (hostParams_ != nullptr && hostParams_->rescan != nullptr)
        hostParams_->rescan(&host_, kParamRescanValues);
    return true;
}

std::uint32_t ClapPlugin::tail() const {
    // Rounded up so that a part of a frame still counts: 0.00001 seconds at 48000 Hz is 0.48
    // frames, answered as 1.
    return static_cast<std::uint32_t>(std::ceil(PluginCore::tailSeconds() * activeRate_.load()));
}

void ClapPlugin::editorWrote(std::uint32_t id, float value) {
    if (!core_->setValue(id, value))
        return;
    // The value is read back from the core, so the host hears what was kept after the core brought
    // it into range, not what the editor asked for.
    editorEvents_.push({EditorEvent::Kind::value, id, core_->value(id)});
    requestFlush();
}

void ClapPlugin::editorGesture(std::uint32_t id, bool begins) {
    // A gesture has no value; sendEditorEvents does not read the 0.
    editorEvents_.push(
        {begins ? EditorEvent::Kind::gestureBegin : EditorEvent::Kind::gestureEnd, id, 0});
    requestFlush();
}

void ClapPlugin::requestFlush() const {
    if (destroying_)
        return;
    // A processing plug-in sends the events from its next block; a sleeping one is woken for it.
    if (processing_.load()) {
        if (host_.requestProcess != nullptr)
            host_.requestProcess(&host_);
    } else if (hostParams_ != nullptr && hostParams_->requestFlush != nullptr) {
        // Not processing, so the host is asked for a flush call, which needs no audio.
        hostParams_->requestFlush(&host_);
    } else if (host_.requestProcess != nullptr) {
        // Without the host's parameter extension, only a process call can carry the events out.
        host_.requestProcess(&host_);
    }
}

} // namespace Quavelle::Clap
