#pragma once

#include "host/PluginHost.h"

#include <cstdio>
#include <functional>
#include <string>

namespace Quavelle::Host {

// A conformance run over an effect plug-in, in the spirit of the platform's own validation
// tool: opening and closing, stream formats and channel layouts, parameters, rendering at
// several rates and slice sizes, bypass, reset, saved state and the Cocoa view property.
// Prints "PASS <check>: <detail>" or "FAIL <check>: <reason>" for each check.
class Validator {
public:
    Validator(const PluginHost& plugin, std::FILE* report);

    // Runs every check; returns how many failed.
    int run();

    int checksRun() const { return checks_; }

private:
    // Runs one check: a body that returns its detail, or throws HostError to fail.
    void check(const std::string& name, const std::function<std::string()>& body);

    std::string openAndClose();
    std::string defaultFormat();
    void refusedFormats();
    void channelConfigurations();
    void parameters();
    std::string outOfRangeValues();
    std::string nonFiniteValues();
    std::string valuesSurviveReset();
    void renders();
    std::string tooManyFrames();
    std::string bypass();
    std::string reset();
    std::string stateSaveAndRestore();
    std::string refusedStates();
    std::string cocoaView();

    const PluginHost& plugin_;
    std::FILE* report_;
    int checks_ = 0;
    int failures_ = 0;
};

} // namespace Quavelle::Host
