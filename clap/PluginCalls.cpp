/*
 * Gives the host the C functions through which it reaches an instance. A call lands in a free
 * function, which finds the ClapPlugin behind the record by way of on() and forwards the
 * arguments; thread and state checks are made further in, by the instance or its ClapGui.
 * pluginRecord fills the record that an instance holds, and extension answers the host's lookups
 * by identifier. Nothing here changes at run time: the extension records and their table are
 * constants that all instances share.
 */
#include "clap/PluginCalls.h"

#include "clap/ClapAudioPorts.h"
#include "clap/ClapGui.h"
#include "clap/ClapPlugin.h"

#include <cstring>
#include <utility>

namespace Quavelle::Clap {

namespace {

// Runs a call on the instance behind the record; `fallback` for a record of no instance of
// ours, or when the call throws.
template <class Result, class Call>
Result on(const Plugin* plugin, Result fallback, Call&& call) noexcept {
    // The host calls through C function pointers, so an exception has to end here: one leaving a
    // noexcept function would terminate the whole process, the host with it.
    try {
        ClapPlugin* instance = ClapPlugin::of(plugin);
        // The fallback's type is also the return type, which is why counts pass 0u and not 0.
        return instance != nullptr ? std::forward<Call>(call)(*instance) : fallback;
    } catch (...) {
        return fallback;
    }
}

template <class Call> void on(const Plugin* plugin, Call&& call) noexcept {
    try {
        if (ClapPlugin* instance = ClapPlugin::of(plugin))
            std::forward<Call>(call)(*instance);
    } catch (...) {
        // Nothing to answer; the instance stays as it was before the call.
    }
}

// The plug-in's own calls.
bool init(const Plugin* plugin) noexcept {
    return on(plugin, false, [](ClapPlugin& p) { return p.init(); });
}

void destroy(const Plugin* plugin) noexcept {
    // A foreign record gives nullptr, and deleting that does nothing. The record lies inside the
    // instance, so the host's pointer to it is dead after this call.
    delete ClapPlugin::of(plugin);
}

bool activate(const Plugin* plugin, double rate, std::uint32_t minFrames,
              std::uint32_t maxFrames) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.activate(rate, minFrames, maxFrames); });
}

void deactivate(const Plugin* plugin) noexcept {
    on(plugin, [](ClapPlugin& p) { p.deactivate(); });
}

bool startProcessing(const Plugin* plugin) noexcept {
    return on(plugin, false, [](ClapPlugin& p) { return p.startProcessing(); });
}

void stopProcessing(const Plugin* plugin) noexcept {
    on(plugin, [](ClapPlugin& p) { p.stopProcessing(); });
}

void reset(const Plugin* plugin) noexcept {
    on(plugin, [](ClapPlugin& p) { p.reset(); });
}

ProcessStatus process(const Plugin* plugin, const Process* block) noexcept {
    // A null block is passed on as it is; the instance answers it with the same error.
    return on(plugin, kProcessError, [&](ClapPlugin& p) { return p.process(block); });
}

const void* extension(const Plugin* plugin, const char* id) noexcept;

// There is no work to do, but the record needs a function here because the host calls through the
// pointer.
void onMainThread(const Plugin*) noexcept {}

// Audio ports and their one configuration.
std::uint32_t audioPortCount(const Plugin* plugin, bool) noexcept {
    // The direction is ignored, since inputs and outputs have the same number of ports. The
    // instance is not used either; going through on() makes a foreign record answer 0.
    return on(plugin, 0u, [](ClapPlugin&) { return ClapAudioPorts::count(); });
}

bool audioPortInfo(const Plugin* plugin, std::uint32_t index, bool isInput,
                   AudioPortInfo* info) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.audioPortInfo(index, isInput, info); });
}

std::uint32_t audioPortsConfigCount(const Plugin* plugin) noexcept {
    // Has to agree with selectAudioPortsConfig, which accepts a single identifier.
    return on(plugin, 0u, [](ClapPlugin&) { return 1u; });
}

bool audioPortsConfig(const Plugin* plugin, std::uint32_t index,
                      AudioPortsConfig* config) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.audioPortsConfig(index, config); });
}

bool selectAudioPortsConfig(const Plugin* plugin, Id configId) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.selectAudioPortsConfig(configId); });
}

// Parameters.
std::uint32_t paramCount(const Plugin* plugin) noexcept {
    // A call off the main thread gets 0 as well, just like a foreign record.
    return on(plugin, 0u, [](ClapPlugin& p) { return p.paramCount(); });
}

bool paramInfo(const Plugin* plugin, std::uint32_t index, ParamInfo* info) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.paramInfo(index, info); });
}

bool paramValue(const Plugin* plugin, Id id, double* value) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.paramValue(id, value); });
}

bool valueToText(const Plugin* plugin, Id id, double value, char* buffer,
                 std::uint32_t capacity) noexcept {
    return on(plugin, false,
              [&](ClapPlugin& p) { return p.paramValueToText(id, value, buffer, capacity); });
}

bool textToValue(const Plugin* plugin, Id id, const char* text, double* value) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.paramTextToValue(id, text, value); });
}

void flush(const Plugin* plugin, const InputEvents* in, const OutputEvents* out) noexcept {
    on(plugin, [&](ClapPlugin& p) { p.flush(in, out); });
}

// State, latency and tail.
bool saveState(const Plugin* plugin, const OutputStream* stream) noexcept {
    // Building the state's bytes may need memory; if that throws, on() turns it into false.
    return on(plugin, false, [&](ClapPlugin& p) { return p.saveState(stream); });
}

bool loadState(const Plugin* plugin, const InputStream* stream) noexcept {
    // Reading grows a string chunk by chunk. Should memory run out, the exception comes before the
    // core has been given anything, and the host gets false.
    return on(plugin, false, [&](ClapPlugin& p) { return p.loadState(stream); });
}

std::uint32_t latency(const Plugin* plugin) noexcept {
    // The fallback equals the real answer, so the host sees no delay either way.
    return on(plugin, 0u, [](ClapPlugin& p) { return p.latency(); });
}

std::uint32_t tail(const Plugin* plugin) noexcept {
    return on(plugin, 0u, [](ClapPlugin& p) { return p.tail(); });
}

// The GUI, its timer and its descriptor.
bool guiApiSupported(const Plugin* plugin, const char* api, bool isFloating) noexcept {
    return on(plugin, false,
              [&](ClapPlugin& p) { return p.gui().isApiSupported(api, isFloating); });
}

bool guiPreferredApi(const Plugin* plugin, const char** api, bool* isFloating) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.gui().preferredApi(api, isFloating); });
}

bool guiCreate(const Plugin* plugin, const char* api, bool isFloating) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.gui().create(api, isFloating); });
}

void guiDestroy(const Plugin* plugin) noexcept {
    on(plugin, [](ClapPlugin& p) { p.gui().destroy(); });
}

bool guiSetScale(const Plugin* plugin, double scale) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.gui().setScale(scale); });
}

bool guiSize(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.gui().size(width, height); });
}

// The panel keeps one size.
bool guiCanResize(const Plugin*) noexcept {
    // This refusal and the two below need no instance, so they hold for any record, even a foreign
    // one.
    return false;
}

bool guiResizeHints(const Plugin*, GuiResizeHints*) noexcept {
    return false;
}

bool guiAdjustSize(const Plugin*, std::uint32_t*, std::uint32_t*) noexcept {
    return false;
}

bool guiSetSize(const Plugin* plugin, std::uint32_t width, std::uint32_t height) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.gui().setSize(width, height); });
}

bool guiSetParent(const Plugin* plugin, const Window* window) noexcept {
    return on(plugin, false, [&](ClapPlugin& p) { return p.gui().setParent(window); });
}

// Only a floating window has a transient parent, and the editor never floats.
bool guiSetTransient(const Plugin*, const Window*) noexcept {
    return false;
}

void guiSuggestTitle(const Plugin*, const char*) noexcept {}

// The host shows and hides the window it gave; the editor inside it stays as it is.
bool guiShow(const Plugin* plugin) noexcept {
    return on(plugin, false, [](ClapPlugin& p) { return p.gui().shown(); });
}

bool guiHide(const Plugin* plugin) noexcept {
    // Hiding asks the same question as showing, because neither changes the editor.
    return on(plugin, false, [](ClapPlugin& p) { return p.gui().shown(); });
}

void onTimer(const Plugin* plugin, Id timerId) noexcept {
    on(plugin, [&](ClapPlugin& p) { p.gui().onTimer(timerId); });
}

void onFd(const Plugin* plugin, int fd, std::uint32_t) noexcept {
    // The flags that say why the descriptor woke the host are dropped; the editor is told only
    // which descriptor it was.
    on(plugin, [&](ClapPlugin& p) { p.gui().onFd(fd); });
}

// These records are filled by position, so each list must keep the order of its struct's fields.
// The compiler catches a swap only where the signatures differ: guiShow and guiHide could trade
// places unnoticed.
constexpr PluginAudioPorts kAudioPorts{audioPortCount, audioPortInfo};
constexpr PluginAudioPortsConfig kAudioPortsConfig{audioPortsConfigCount, audioPortsConfig,
                                                   selectAudioPortsConfig};
constexpr PluginParams kParams{paramCount, paramInfo, paramValue, valueToText, textToValue, flush};
// PluginState is CLAP's record of two functions here, not the Quavelle::PluginState that limits
// the size of a saved state.
constexpr PluginState kState{saveState, loadState};
constexpr PluginLatency kLatency{latency};
constexpr PluginTail kTail{tail};
constexpr PluginGui kGui{guiApiSupported, guiPreferredApi, guiCreate,    guiDestroy,
                         guiSetScale,     guiSize,         guiCanResize, guiResizeHints,
                         guiAdjustSize,   guiSetSize,      guiSetParent, guiSetTransient,
                         guiSuggestTitle, guiShow,         guiHide};
constexpr PluginTimerSupport kTimerSupport{onTimer};
constexpr PluginPosixFdSupport kPosixFdSupport{onFd};

// The host is handed pointers to these constants, which stay valid as long as the binary is
// loaded. A new extension needs its record above and a row here; without the row, extension
// answers nullptr for it.
constexpr std::pair<const char*, const void*> kExtensions[] = {
    {kExtAudioPorts, &kAudioPorts},
    {kExtAudioPortsConfig, &kAudioPortsConfig},
    {kExtParams, &kParams},
    {kExtState, &kState},
    {kExtLatency, &kLatency},
    {kExtTail, &kTail},
    {kExtGui, &kGui},
    {kExtTimerSupport, &kTimerSupport},
    {kExtPosixFdSupport, &kPosixFdSupport},
};

// Any thread, at any time; nullptr for an identifier it does not know.
const void* extension(const Plugin* plugin, const char* id) noexcept {
    // Touches only the instance pointer and constant data, which is why it needs no thread check
    // and works before init.
    if (ClapPlugin::of(plugin) == nullptr || id == nullptr)
        return nullptr;
    for (const auto& [name, record] : kExtensions)
        if (std::strcmp(name, id) == 0)
            return record;
    return nullptr;
}

} // namespace

// The instance goes in as pluginData, which ClapPlugin::of casts back, so it must be the
// ClapPlugin itself. The descriptor is kept by address, and the functions follow the order of the
// record's fields.
Plugin pluginRecord(const PluginDescriptor& descriptor, void* instance) {
    return {&descriptor,     instance,       init,  destroy, activate,  deactivate,
            startProcessing, stopProcessing, reset, process, extension, onMainThread};
}

} // namespace Quavelle::Clap
