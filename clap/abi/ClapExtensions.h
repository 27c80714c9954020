/*
 * Declares the tables of C function pointers, and the plain records they fill or read, through
 * which a host and a plug-in call each other beyond the core ABI. The Plugin tables reach the host
 * through Plugin::getExtension, and the Host tables reach the plug-in through Host::getExtension,
 * under the same identifier strings. Every call takes the plug-in or host record as its first
 * argument, so the tables hold no state. Both sides find members by position, so their order and
 * types are a binary contract while the names are free.
 */
#pragma once

// The CLAP extensions this plug-in offers or asks its host for (version 1.2), in the project's
// own names, with the identifiers, layouts and values the format fixes. Each record is what
// get_extension returns for its identifier.

#include "clap/abi/ClapCore.h"

namespace Quavelle::Clap {

extern "C" {

// Audio ports.
inline constexpr char kExtAudioPorts[] = "clap.audio-ports";
// Port types are compared by content, since the same text in the host's binary has another
// address.
inline constexpr char kPortMono[] = "mono";
inline constexpr char kPortStereo[] = "stereo";

inline constexpr std::uint32_t kAudioPortIsMain = 1u << 0;
inline constexpr std::uint32_t kAudioPortSupports64Bits = 1u << 1;
inline constexpr std::uint32_t kAudioPortPrefers64Bits = 1u << 2;
inline constexpr std::uint32_t kAudioPortRequiresCommonSampleSize = 1u << 3;

struct AudioPortInfo {
    Id id;
    char name[kNameSize];
    std::uint32_t flags;
    std::uint32_t channelCount;
    const char* portType;
    Id inPlacePair;
};

struct PluginAudioPorts {
    std::uint32_t (*count)(const Plugin* plugin, bool isInput);
    // Inputs and outputs are numbered separately, each from 0 to one less than count gives for
    // that isInput.
    bool (*get)(const Plugin* plugin, std::uint32_t index, bool isInput, AudioPortInfo* info);
};

// Audio port configurations.
inline constexpr char kExtAudioPortsConfig[] = "clap.audio-ports-config";

struct AudioPortsConfig {
    Id id;
    char name[kNameSize];
    std::uint32_t inputPortCount;
    std::uint32_t outputPortCount;
    // The main input's channel count and port type mean something only when this is true;
    // hasMainOutput governs the output's in the same way.
    bool hasMainInput;
    std::uint32_t mainInputChannelCount;
    const char* mainInputPortType;
    bool hasMainOutput;
    std::uint32_t mainOutputChannelCount;
    const char* mainOutputPortType;
};

struct PluginAudioPortsConfig {
    std::uint32_t (*count)(const Plugin* plugin);
    bool (*get)(const Plugin* plugin, std::uint32_t index, AudioPortsConfig* config);
    // Takes the id from AudioPortsConfig, not the index get takes: with ids 10 and 20, the second
    // is read with index 1 and selected with 20.
    bool (*select)(const Plugin* plugin, Id configId);
};

// Parameters.
inline constexpr char kExtParams[] = "clap.params";

inline constexpr std::uint32_t kParamIsStepped = 1u << 0;
inline constexpr std::uint32_t kParamIsPeriodic = 1u << 1;
inline constexpr std::uint32_t kParamIsHidden = 1u << 2;
inline constexpr std::uint32_t kParamIsReadonly = 1u << 3;
inline constexpr std::uint32_t kParamIsBypass = 1u << 4;
inline constexpr std::uint32_t kParamIsAutomatable = 1u << 5;
// The bits skipped before and after this one belong to other flags of the format, so these values
// cannot be renumbered to close the gaps.
inline constexpr std::uint32_t kParamIsModulatable = 1u << 10;
inline constexpr std::uint32_t kParamRequiresProcess = 1u << 15;
inline constexpr std::uint32_t kParamIsEnum = 1u << 16;

struct ParamInfo {
    Id id;
    std::uint32_t flags;
    void* cookie;
    char name[kNameSize];
    char module[kPathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};

struct PluginParams {
    std::uint32_t (*count)(const Plugin* plugin);
    bool (*getInfo)(const Plugin* plugin, std::uint32_t paramIndex, ParamInfo* info);
    bool (*getValue)(const Plugin* plugin, Id paramId, double* value);
    // capacity covers the terminating null too, so the text itself has at most capacity - 1
    // characters.
    bool (*valueToText)(const Plugin* plugin, Id paramId, double value, char* buffer,
                        std::uint32_t capacity);
    bool (*textToValue)(const Plugin* plugin, Id paramId, const char* text, double* value);
    // Carries parameter events both ways without an audio block, and never runs at the same time
    // as process.
    void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

inline constexpr std::uint32_t kParamRescanValues = 1u << 0;
inline constexpr std::uint32_t kParamRescanText = 1u << 1;
inline constexpr std::uint32_t kParamRescanInfo = 1u << 2;
inline constexpr std::uint32_t kParamRescanAll = 1u << 3;

struct HostParams {
    void (*rescan)(const Host* host, std::uint32_t flags);
    void (*clear)(const Host* host, Id paramId, std::uint32_t flags);
    void (*requestFlush)(const Host* host);
};

// State.
inline constexpr char kExtState[] = "clap.state";

struct PluginState {
    // One stream call may move fewer bytes than asked, so save and load have to repeat it until
    // all are moved.
    bool (*save)(const Plugin* plugin, const OutputStream* stream);
    bool (*load)(const Plugin* plugin, const InputStream* stream);
};

// Latency and tail, in frames.
inline constexpr char kExtLatency[] = "clap.latency";

struct PluginLatency {
    std::uint32_t (*get)(const Plugin* plugin);
};

inline constexpr char kExtTail[] = "clap.tail";

struct PluginTail {
    std::uint32_t (*get)(const Plugin* plugin);
};

// The GUI, embedded in a window of the host's.
inline constexpr char kExtGui[] = "clap.gui";
inline constexpr char kWindowApiX11[] = "x11";

struct Window {
    const char* api;
    // api says which member is set: x11 goes with kWindowApiX11. All of them share the same eight
    // bytes.
    union {
        void* cocoa;
        void* uikit;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct GuiResizeHints {
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    std::uint32_t aspectRatioWidth;
    std::uint32_t aspectRatioHeight;
};

struct PluginGui {
    bool (*isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    bool (*getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    bool (*create)(const Plugin* plugin, const char* api, bool isFloating);
    void (*destroy)(const Plugin* plugin);
    bool (*setScale)(const Plugin* plugin, double scale);
    bool (*getSize)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*canResize)(const Plugin* plugin);
    bool (*getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    // Width and height come in as the host's proposal and go out as the size the plug-in accepts.
    // getSize has the same signature, so swapping the two members would still compile.
    bool (*adjustSize)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*setSize)(const Plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool (*setParent)(const Plugin* plugin, const Window* window);
    bool (*setTransient)(const Plugin* plugin, const Window* window);
    void (*suggestTitle)(const Plugin* plugin, const char* title);
    bool (*show)(const Plugin* plugin);
    bool (*hide)(const Plugin* plugin);
};

// Timers and file descriptors, which the host's main loop serves on its main thread.
inline constexpr char kExtTimerSupport[] = "clap.timer-support";

struct PluginTimerSupport {
    void (*onTimer)(const Plugin* plugin, Id timerId);
};

struct HostTimerSupport {
    // The host writes the new id to timerId; onTimer later receives it, which tells several timers
    // apart.
    bool (*registerTimer)(const Host* host, std::uint32_t periodMs, Id* timerId);
    bool (*unregisterTimer)(const Host* host, Id timerId);
};

inline constexpr char kExtPosixFdSupport[] = "clap.posix-fd-support";

inline constexpr std::uint32_t kPosixFdRead = 1u << 0;
inline constexpr std::uint32_t kPosixFdWrite = 1u << 1;
inline constexpr std::uint32_t kPosixFdError = 1u << 2;

struct PluginPosixFdSupport {
    // flags may hold several bits at once: 5 is kPosixFdRead with kPosixFdError.
    void (*onFd)(const Plugin* plugin, int fd, std::uint32_t flags);
};

struct HostPosixFdSupport {
    bool (*registerFd)(const Host* host, int fd, std::uint32_t flags);
    bool (*modifyFd)(const Host* host, int fd, std::uint32_t flags);
    bool (*unregisterFd)(const Host* host, int fd);
};

// Which thread a call comes on, as the host sees it.
inline constexpr char kExtThreadCheck[] = "clap.thread-check";

struct HostThreadCheck {
    bool (*isMainThread)(const Host* host);
    bool (*isAudioThread)(const Host* host);
};

} // extern "C"

// The fields before portType take 4 + 256 + 4 + 4 = 268 bytes, and four of padding align the
// pointer at 272.
static_assert(sizeof(AudioPortInfo) == 288 && offsetof(AudioPortInfo, portType) == 272);
static_assert(sizeof(AudioPortsConfig) == 304);
// Here nothing is padded: 4 + 4 + 8 + 256 + 1024 = 1296, then three doubles make 1320.
static_assert(sizeof(ParamInfo) == 1320 && offsetof(ParamInfo, minValue) == 1296);
static_assert(sizeof(Window) == 16);
static_assert(sizeof(GuiResizeHints) == 12);

} // namespace Quavelle::Clap
