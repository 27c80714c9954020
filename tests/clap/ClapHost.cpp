/*
 * Plays the host's side of CLAP for the tests. ClapLibrary goes from the file to its entry point,
 * init and factory, and leaves a reason in its error text if a step fails. ClapHost fills the C
 * tables a plug-in calls, and its callbacks get back to the object through hostData to record
 * requests or give the test's answers. The event lists do the same through ctx, one handing out
 * stored events and the other keeping a short record of those pushed.
 */
#include "ClapHost.h"

#include <dlfcn.h>

#include <cstring>

namespace Quavelle::Test {

ClapLibrary::ClapLibrary(const std::filesystem::path& path) {
    // RTLD_NOW resolves the library's undefined functions at load, so a missing one is reported
    // here and not at some later call. RTLD_LOCAL keeps its symbols from resolving references in
    // libraries loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        error_ = dlerror();
        return;
    }
    entry_ = static_cast<const Clap::PluginEntry*>(dlsym(handle_, "clap_entry"));
    if (entry_ == nullptr) {
        error_ = "no clap_entry";
        return;
    }
    if (!entry_->init(path.c_str())) {
        error_ = "init failed";
        return;
    }
    // Set only after init succeeds, so that the destructor pairs deinit with it. A missing factory
    // still leaves this true, and deinit then runs.
    initialised_ = true;
    factory_ = static_cast<const Clap::PluginFactory*>(entry_->getFactory(Clap::kPluginFactoryId));
    if (factory_ == nullptr)
        error_ = "no plug-in factory";
}

// The order matters: deinit is code inside the library and must run before dlclose can unmap it.
ClapLibrary::~ClapLibrary() {
    if (initialised_)
        entry_->deinit();
    if (handle_ != nullptr)
        dlclose(handle_);
}

const ClapLibrary& builtPlugin() {
    // Opened on the first call and closed at program exit. A failed load is kept too, so callers
    // learn of it from error().
    static const ClapLibrary library(QUAVELLE_CLAP_PLUGIN);
    return library;
}

ClapHost::ClapHost(const Options& options) : options_(options) {
    host_.clapVersion = Clap::kImplementedVersion;
    // The tables hold plain function pointers, which lambdas without captures convert to, so this
    // pointer is their only way back to the object. It is also why the object must not be copied.
    host_.hostData = this;
    host_.name = "Quavelle test host";
    host_.vendor = "Quavelle";
    host_.url = "";
    host_.version = "1";
    host_.getExtension = extension;
    host_.requestRestart = [](const Clap::Host*) {};
    host_.requestProcess = [](const Clap::Host* host) { ++of(host).processRequests; };
    host_.requestCallback = [](const Clap::Host*) {};
    threadCheck_.isMainThread = [](const Clap::Host* host) { return of(host).mainThread; };
    threadCheck_.isAudioThread = [](const Clap::Host* host) { return of(host).audioThread; };
    params_.rescan = [](const Clap::Host* host, std::uint32_t) { ++of(host).rescans; };
    params_.clear = [](const Clap::Host*, Clap::Id, std::uint32_t) {};
    params_.requestFlush = [](const Clap::Host* host) { ++of(host).flushRequests; };
    // IDs count up from 1 and are not handed back on unregistering: after timer 1 goes, the next
    // is 2.
    timerSupport_.registerTimer = [](const Clap::Host* host, std::uint32_t period, Clap::Id* id) {
        ClapHost& self = of(host);
        *id = self.nextTimer_++;
        self.timers[*id] = period;
        return true;
    };
    timerSupport_.unregisterTimer = [](const Clap::Host* host, Clap::Id id) {
        // erase returns how many entries it removed, so an unknown ID gives false.
        return of(host).timers.erase(id) == 1;
    };
    fdSupport_.registerFd = [](const Clap::Host* host, int fd, std::uint32_t flags) {
        of(host).descriptors[fd] = flags;
        return true;
    };
    fdSupport_.modifyFd = [](const Clap::Host* host, int fd, std::uint32_t flags) {
        of(host).descriptors[fd] = flags;
        return true;
    };
    fdSupport_.unregisterFd = [](const Clap::Host* host, int fd) {
        return of(host).descriptors.erase(fd) == 1;
    };
}

ClapHost& ClapHost::of(const Clap::Host* host) {
    return *static_cast<ClapHost*>(host->hostData);
}

const void* ClapHost::extension(const Clap::Host* host, const char* id) {
    ClapHost& self = of(host);
    // An extension switched off in the options falls through to null, just as an unknown name
    // does.
    if (self.options_.threadCheck && std::strcmp(id, Clap::kExtThreadCheck) == 0)
        return &self.threadCheck_;
    if (self.options_.params && std::strcmp(id, Clap::kExtParams) == 0)
        return &self.params_;
    if (self.options_.timers && std::strcmp(id, Clap::kExtTimerSupport) == 0)
        return &self.timerSupport_;
    if (self.options_.descriptors && std::strcmp(id, Clap::kExtPosixFdSupport) == 0)
        return &self.fdSupport_;
    return nullptr;
}

InputEventList::InputEventList() {
    list_.ctx = this;
    list_.size = [](const Clap::InputEvents* list) {
        return std::uint32_t(static_cast<InputEventList*>(list->ctx)->events_.size());
    };
    list_.get = [](const Clap::InputEvents* list, std::uint32_t index) -> const Clap::EventHeader* {
        auto& events = static_cast<InputEventList*>(list->ctx)->events_;
        // The pointer leads into the vector, so it holds only until the next event is added, which
        // may move the storage.
        return index < events.size() ? &events[index].header : nullptr;
    };
}

void InputEventList::addValue(std::uint32_t time, Clap::Id id, double value) {
    Clap::ParamValueEvent event{};
    event.header = {sizeof event, time, Clap::kCoreEventSpace, Clap::kEventParamValue, 0};
    event.paramId = id;
    event.noteId = -1;
    // In CLAP -1 is a wildcard, so the value is not tied to one note, port, channel or key.
    event.portIndex = event.channel = event.key = -1;
    event.value = value;
    events_.push_back(event);
}

void InputEventList::addRaw(const Clap::ParamValueEvent& event) {
    events_.push_back(event);
}

OutputEventList::OutputEventList(std::size_t capacity) : capacity_(capacity) {
    list_.ctx = this;
    list_.tryPush = [](const Clap::OutputEvents* list, const Clap::EventHeader* header) {
        auto& self = *static_cast<OutputEventList*>(list->ctx);
        // A refused event leaves the record as it was; with capacity 0 even the first is refused.
        if (self.events_.size() >= self.capacity_)
            return false;
        ReceivedEvent event{header->type, 0, 0};
        if (header->type == Clap::kEventParamValue) {
            const auto& value = *reinterpret_cast<const Clap::ParamValueEvent*>(header);
            event.id = value.paramId;
            event.value = value.value;
        } else {
            // Whatever is not a value is read as a gesture, which carries a parameter ID but no
            // value, so value stays 0.
            event.id = reinterpret_cast<const Clap::ParamGestureEvent*>(header)->paramId;
        }
        self.events_.push_back(event);
        return true;
    };
}

} // namespace Quavelle::Test
