#pragma once

#include "bench/plugin/Cell.h"
#include "bench/plugin/MusicInput.h"

#include <string>
#include <utility>

namespace Quavelle::Bench {

// A plug-in instance, of whatever format, made ready to be timed: instantiated at the timer's
// sample rate, every port connected to a buffer of its own sized for the largest block, controls
// at their defaults unless set, activated. Errors while making one are std::runtime_error.
class TimedPlugin {
public:
    explicit TimedPlugin(std::string name) : name_(std::move(name)) {}
    virtual ~TimedPlugin() = default;
    TimedPlugin(const TimedPlugin&) = delete;
    TimedPlugin& operator=(const TimedPlugin&) = delete;

    // The name the tables show.
    const std::string& name() const { return name_; }

    // ns per frame of the plug-in's run() over one cell, measured by nsPerFrame (BlockTimer.h).
    virtual double time(const MusicInput& music, Cell cell) = 0;

private:
    std::string name_;
};

} // namespace Quavelle::Bench
