#pragma once

#include "host/PluginHost.h"

#include <cstdio>
#include <functional>
#include <string>

namespace Quavelle::Host {

// A conformance run over an effect plug-in, in the spirit of the platform's own validation
// tool: opening and closing (once and repeatedly), stream formats and the channel matrix,
// parameters (set and scheduled), the properties hosts read (sample rate, latency, tail time,
// last error, bus counts), rendering at the tool's rates and slice sizes from a callback or a
// connected unit, into the host's buffers or the unit's, with the input's errors and silence
// passed on, a repeated render at one time, bypass, reset, saved state, and the Cocoa view and
// its class. Prints "PASS <check>: <detail>" or "FAIL <check>: <reason>" for each check.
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
    std::string scheduledImmediate();
    std::string scheduledRamps();
    std::string connectedInput();
    std::string unitBuffers();
    std::string inputError();
    std::string silentInput();
    std::string repeatedRender();
    std::string channelMatrix();
    std::string sampleRateProperty();
    std::string latencyProperty();
    std::string tailTime();
    std::string lastErrorProperty();
    std::string busCounts();
    std::string repeatedLifecycle();
    std::string tooManyFrames();
    std::string bypass();
    std::string reset();
    std::string stateSaveAndRestore();
    std::string refusedStates();
    std::string cocoaView();
    std::string viewClass();

    const PluginHost& plugin_;
    std::FILE* report_;
    int checks_ = 0;
    int failures_ = 0;
};

} // namespace Quavelle::Host
