/*
 * Hosts one LADSPA plug-in from library to timed calls. The constructor loads the library, finds
 * the descriptor, settles the control values, then instantiates, connects and activates; the
 * destructor undoes this in reverse. The plug-in holds pointers into the control values and port
 * buffers, so both must stay in place while the handle lives. Timing passes the plug-in's run
 * function to the shared measuring loop.
 */
#include "bench/plugin/LadspaPlugin.h"

#include "bench/plugin/BlockTimer.h"
#include "bench/plugin/LadspaDefault.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

namespace Quavelle::Bench {

namespace {

const LADSPA_Descriptor* findDescriptor(void* library, const std::string& label) {
    const auto descriptorAt =
        reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library, "ladspa_descriptor"));
    if (descriptorAt == nullptr)
        throw std::runtime_error("the library exports no ladspa_descriptor");
    // Descriptors are numbered from 0 and a null one marks the end, so the search stops there with
    // an error.
    for (unsigned long i = 0;; ++i) {
        const LADSPA_Descriptor* descriptor = descriptorAt(i);
        if (descriptor == nullptr)
            throw std::runtime_error("the library holds no plug-in labelled " + label);
        if (label == descriptor->Label)
            return descriptor;
    }
}

} // namespace

LadspaPlugin::LadspaPlugin(std::string name, const std::string& library, const std::string& label,
                           const std::vector<ControlSetting>& settings, double sampleRate,
                           std::uint32_t maxBlock)
    : TimedPlugin(std::move(name)) {
    library_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr)
        throw std::runtime_error(dlerror());
    try {
        descriptor_ = findDescriptor(library_, label);
        const unsigned long portCount = descriptor_->PortCount;
        // One slot for each port, audio ports included, so a port's index is also its slot. The
        // size must not change after connecting, since the plug-in keeps the slots' addresses.
        controls_.resize(portCount);
        for (unsigned long i = 0; i < portCount; ++i)
            controls_[i] = ladspaDefault(descriptor_->PortRangeHints[i], sampleRate);
        for (const ControlSetting& setting : settings) {
            unsigned long i = 0;
            // The first port with a matching name is taken. If none matches, i ends at portCount,
            // and the check for that comes first so the descriptor array is not read past its end.
            while (i < portCount && setting.port != descriptor_->PortNames[i])
                ++i;
            if (i == portCount || !LADSPA_IS_PORT_CONTROL(descriptor_->PortDescriptors[i]) ||
                !LADSPA_IS_PORT_INPUT(descriptor_->PortDescriptors[i]))
                throw std::runtime_error("no control input named '" + setting.port + "'");
            controls_[i] = setting.value;
        }

        handle_ = descriptor_->instantiate(descriptor_, static_cast<unsigned long>(sampleRate));
        if (handle_ == nullptr)
            throw std::runtime_error("the plug-in did not instantiate");
        for (unsigned long i = 0; i < portCount; ++i) {
            const LADSPA_PortDescriptor port = descriptor_->PortDescriptors[i];
            LADSPA_Data* buffer = nullptr;
            // Control outputs get a slot too, which gives the plug-in somewhere to write them.
            if (LADSPA_IS_PORT_CONTROL(port))
                buffer = &controls_[i];
            else if (LADSPA_IS_PORT_INPUT(port))
                buffer = ports_.addInput(maxBlock);
            else
                buffer = ports_.addOutput(maxBlock);
            descriptor_->connect_port(handle_, i, buffer);
        }
        if (descriptor_->activate != nullptr)
            descriptor_->activate(handle_);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the cleanup is done here. The
        // handle is still null if the failure came before or during instantiation.
        if (handle_ != nullptr)
            descriptor_->cleanup(handle_);
        dlclose(library_);
        throw;
    }
}

LadspaPlugin::~LadspaPlugin() {
    if (descriptor_->deactivate != nullptr)
        descriptor_->deactivate(handle_);
    // The descriptor and its functions live in the library, so this call must precede dlclose.
    descriptor_->cleanup(handle_);
    dlclose(library_);
}

double LadspaPlugin::time(const MusicInput& music, Cell cell) {
    const auto run = descriptor_->run;
    LADSPA_Handle handle = handle_;
    // There is nothing to reset between calls, hence the empty prepare step.
    return nsPerFrame(
        ports_, music, cell, [] {}, [run, handle](std::uint32_t frames) { run(handle, frames); });
}

} // namespace Quavelle::Bench
