#pragma once

#include "clap/ClapThreads.h"
#include "clap/EditorEventQueue.h"
#include "clap/abi/ClapExtensions.h"
#include "formats/PluginCore.h"

#include <atomic>
#include <memory>

namespace Quavelle::Clap {

class ClapGui;

// One instance of a CLAP plug-in: the shared core behind CLAP's calls. Each call keeps CLAP's
// thread and state rules: one made on the wrong thread or at the wrong time answers false (an
// error for process, nothing for the calls that answer nothing) and changes nothing.
class ClapPlugin {
public:
    // nullptr when memory runs out. Main thread (the factory's call).
    static ClapPlugin* create(const Host& host, const PluginVariant& variant,
                              const PluginDescriptor& descriptor);
    ~ClapPlugin();
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const Plugin* clapPlugin() const { return &plugin_; }
    // The instance behind a plug-in record this binary made, or nullptr.
    static ClapPlugin* of(const Plugin* plugin);

    bool init();
    bool activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    // Real-time. The block is split at its parameter events, so each takes effect at its frame.
    ProcessStatus process(const Process* process);

    bool audioPortInfo(std::uint32_t index, bool isInput, AudioPortInfo* info) const;
    bool audioPortsConfig(std::uint32_t index, AudioPortsConfig* config) const;
    bool selectAudioPortsConfig(Id configId) const;

    std::uint32_t paramCount() const;
    bool paramInfo(std::uint32_t index, ParamInfo* info) const;
    bool paramValue(Id paramId, double* value) const;
    bool paramValueToText(Id paramId, double value, char* buffer, std::uint32_t capacity) const;
    bool paramTextToValue(Id paramId, const char* text, double* value) const;
    // Real-time when active: the host's events, and the editor's to the host, without audio.
    void flush(const InputEvents* in, const OutputEvents* out);

    bool saveState(const OutputStream* stream) const;
    bool loadState(const InputStream* stream);

    std::uint32_t latency() const { return 0; }
    // Frames the output sounds on after the input stops, at the active rate (0 before the
    // first activation).
    std::uint32_t tail() const;

    ClapGui& gui() { return *gui_; }

    // For the editor (main thread): a value it changed, and its gestures, which the core takes
    // at once and the host hears in the next process or flush call.
    void editorWrote(std::uint32_t id, float value);
    void editorGesture(std::uint32_t id, bool begins);

    const PluginCore& core() const { return *core_; }
    const ClapThreads& threads() const { return threads_; }
    const Host& host() const { return host_; }
    // The host's extension of that identifier, from init on; nullptr when it has none.
    const void* hostExtension(const char* id) const;

private:
    ClapPlugin(const Host& host, std::unique_ptr<PluginCore> core,
               const PluginDescriptor& descriptor);

    void applyEvent(const EventHeader& event);
    void applyEvents(const InputEvents* in);
    // Real-time: moves what the editor did to the host's list, oldest first, while it takes them.
    void sendEditorEvents(const OutputEvents* out);
    void processFrames(const Process& process, std::uint32_t start, std::uint32_t end);
    bool buffersFit(const Process& process) const;
    void requestFlush() const;

    const Host& host_;
    Plugin plugin_{};
    ClapThreads threads_;
    std::unique_ptr<PluginCore> core_;
    std::unique_ptr<ClapGui> gui_;
    const HostParams* hostParams_ = nullptr;
    EditorEventQueue editorEvents_;

    bool initialised_ = false;
    bool destroying_ = false;
    std::atomic<bool> active_{false};
    std::atomic<bool> processing_{false};
    std::atomic<double> activeRate_{0};
    static_assert(std::atomic<double>::is_always_lock_free);
};

} // namespace Quavelle::Clap
