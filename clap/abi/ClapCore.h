#pragma once

// The part of the CLAP ABI that every plug-in meets: the entry point, the plug-in factory, the
// host and plug-in records, processing, events and state streams. Declared here in the
// project's own names, with the layouts, identifiers and values the format fixes (version 1.2,
// x86-64 and AArch64 Linux: plain C records, natural alignment, the C calling convention).

#include <cstddef>
#include <cstdint>

namespace Quavelle::Clap {

struct Version {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t revision = 0;
};

// The ABI these declarations follow. Any version with major 1 may host it.
inline constexpr Version kImplementedVersion{1, 2, 0};

constexpr bool compatible(const Version& version) {
    return version.major >= 1;
}

// The sizes of the fixed text fields.
inline constexpr std::uint32_t kNameSize = 256;
inline constexpr std::uint32_t kPathSize = 1024;

// Identifies parameters, ports, timers and configurations.
using Id = std::uint32_t;
inline constexpr Id kInvalidId = UINT32_MAX;

struct Host;
struct Plugin;

extern "C" {

struct PluginDescriptor {
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    // Ends with a null pointer.
    const char* const* features;
};

struct Host {
    Version clapVersion;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*getExtension)(const Host* host, const char* extensionId);
    void (*requestRestart)(const Host* host);
    void (*requestProcess)(const Host* host);
    void (*requestCallback)(const Host* host);
};

// Event headers and the events this plug-in reads or writes.
struct EventHeader {
    std::uint32_t size; // of the whole event
    std::uint32_t time; // frame offset in the block
    std::uint16_t spaceId;
    std::uint16_t type;
    std::uint32_t flags;
};

inline constexpr std::uint16_t kCoreEventSpace = 0;

inline constexpr std::uint16_t kEventParamValue = 5;
inline constexpr std::uint16_t kEventParamMod = 6;
inline constexpr std::uint16_t kEventParamGestureBegin = 7;
inline constexpr std::uint16_t kEventParamGestureEnd = 8;

inline constexpr std::uint32_t kEventIsLive = 1u << 0;
inline constexpr std::uint32_t kEventDontRecord = 1u << 1;

struct ParamValueEvent {
    EventHeader header;
    Id paramId;
    void* cookie;
    // -1 for every note, port, channel and key.
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

struct ParamGestureEvent {
    EventHeader header;
    Id paramId;
};

struct InputEvents {
    void* ctx;
    std::uint32_t (*size)(const InputEvents* list);
    const EventHeader* (*get)(const InputEvents* list, std::uint32_t index);
};

struct OutputEvents {
    void* ctx;
    bool (*tryPush)(const OutputEvents* list, const EventHeader* event);
};

struct AudioBuffer {
    float** data32;
    double** data64;
    std::uint32_t channelCount;
    std::uint32_t latency;
    std::uint64_t constantMask;
};

struct Process {
    std::int64_t steadyTime;
    std::uint32_t framesCount;
    const void* transport; // an event this plug-in does not read
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    std::uint32_t audioInputsCount;
    std::uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

using ProcessStatus = std::int32_t;
inline constexpr ProcessStatus kProcessError = 0;
inline constexpr ProcessStatus kProcessContinue = 1;
inline constexpr ProcessStatus kProcessContinueIfNotQuiet = 2;
inline constexpr ProcessStatus kProcessTail = 3;
inline constexpr ProcessStatus kProcessSleep = 4;

struct Plugin {
    const PluginDescriptor* desc;
    void* pluginData;
    bool (*init)(const Plugin* plugin);
    void (*destroy)(const Plugin* plugin);
    bool (*activate)(const Plugin* plugin, double sampleRate, std::uint32_t minFrames,
                     std::uint32_t maxFrames);
    void (*deactivate)(const Plugin* plugin);
    bool (*startProcessing)(const Plugin* plugin);
    void (*stopProcessing)(const Plugin* plugin);
    void (*reset)(const Plugin* plugin);
    ProcessStatus (*process)(const Plugin* plugin, const Process* process);
    const void* (*getExtension)(const Plugin* plugin, const char* id);
    void (*onMainThread)(const Plugin* plugin);
};

inline constexpr char kPluginFactoryId[] = "clap.plugin-factory";

struct PluginFactory {
    std::uint32_t (*getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor)(const PluginFactory* factory,
                                                   std::uint32_t index);
    const Plugin* (*createPlugin)(const PluginFactory* factory, const Host* host,
                                  const char* pluginId);
};

// What the binary exports as `clap_entry`.
struct PluginEntry {
    Version clapVersion;
    bool (*init)(const char* pluginPath);
    void (*deinit)();
    const void* (*getFactory)(const char* factoryId);
};

// Byte streams for the state: each call moves up to `size` bytes and says how many it moved,
// 0 at the end of an input stream, negative on an error.
struct InputStream {
    void* ctx;
    std::int64_t (*read)(const InputStream* stream, void* buffer, std::uint64_t size);
};

struct OutputStream {
    void* ctx;
    std::int64_t (*write)(const OutputStream* stream, const void* buffer, std::uint64_t size);
};

} // extern "C"

// The layouts the format fixes, as a C compiler lays them out on these systems.
static_assert(sizeof(EventHeader) == 16);
static_assert(sizeof(ParamValueEvent) == 56 && offsetof(ParamValueEvent, value) == 48);
static_assert(sizeof(ParamGestureEvent) == 20);
static_assert(sizeof(AudioBuffer) == 32);
static_assert(sizeof(Process) == 64);
static_assert(sizeof(Host) == 88 && sizeof(Plugin) == 96 && sizeof(PluginEntry) == 40);
static_assert(sizeof(PluginDescriptor) == 88);

} // namespace Quavelle::Clap
