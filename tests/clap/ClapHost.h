#pragma once

#include "clap/abi/ClapExtensions.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Quavelle::Test {

// The .clap file opened as a host opens it: dlopen, clap_entry, init, the plug-in factory; deinit
// and dlclose when it goes.
class ClapLibrary {
public:
    explicit ClapLibrary(const std::filesystem::path& path);
    ~ClapLibrary();
    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

    const Clap::PluginEntry* entry() const { return entry_; }
    const Clap::PluginFactory* factory() const { return factory_; }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    const Clap::PluginEntry* entry_ = nullptr;
    const Clap::PluginFactory* factory_ = nullptr;
    bool initialised_ = false;
    std::string error_;
};

// The built plug-in, opened once for the whole test program, as a host keeps it.
const ClapLibrary& builtPlugin();

// A host record with the extensions a DAW offers: thread-check (its answers are the test's to
// set, since the test's one thread plays each of the host's), params (counting rescans and flush
// requests), timer-support and posix-fd-support (recording what is registered). Each may be left
// out.
class ClapHost {
public:
    struct Options {
        bool threadCheck = true;
        bool params = true;
        bool timers = true;
        bool descriptors = true;
    };

    explicit ClapHost(const Options& options);
    ClapHost(const ClapHost&) = delete;
    ClapHost& operator=(const ClapHost&) = delete;

    const Clap::Host* host() const { return &host_; }

    // What thread-check answers.
    bool mainThread = true;
    bool audioThread = true;

    int flushRequests = 0;
    int processRequests = 0;
    int rescans = 0;
    // Registered timers by ID, their periods; descriptors by number, their flags.
    std::map<Clap::Id, std::uint32_t> timers;
    std::map<int, std::uint32_t> descriptors;

private:
    static ClapHost& of(const Clap::Host* host);
    static const void* extension(const Clap::Host* host, const char* id);

    Options options_;
    Clap::Host host_{};
    Clap::HostThreadCheck threadCheck_{};
    Clap::HostParams params_{};
    Clap::HostTimerSupport timerSupport_{};
    Clap::HostPosixFdSupport fdSupport_{};
    Clap::Id nextTimer_ = 1;
};

// Events a host hands the plug-in, in the order added, and the list it gives for the plug-in's.
class InputEventList {
public:
    InputEventList();
    void addValue(std::uint32_t time, Clap::Id id, double value);
    // Any event, as raw bytes (size, space and type as given).
    void addRaw(const Clap::ParamValueEvent& event);
    const Clap::InputEvents* list() const { return &list_; }

private:
    std::vector<Clap::ParamValueEvent> events_;
    Clap::InputEvents list_{};
};

struct ReceivedEvent {
    std::uint16_t type = 0;
    Clap::Id id = 0;
    double value = 0;
};

class OutputEventList {
public:
    // Takes at most `capacity` events, as a host's full list refuses more.
    explicit OutputEventList(std::size_t capacity = SIZE_MAX);
    const Clap::OutputEvents* list() const { return &list_; }
    const std::vector<ReceivedEvent>& events() const { return events_; }

private:
    std::size_t capacity_;
    std::vector<ReceivedEvent> events_;
    Clap::OutputEvents list_{};
};

} // namespace Quavelle::Test
