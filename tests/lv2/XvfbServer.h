#pragma once

#include <sys/types.h>

#include <string>

namespace Quavelle::Test {

// An X server of the test's own, on a display number it picks itself, so tests run side by
// side; it goes with the object.
class XvfbServer {
public:
    // `screen` as Xvfb takes it: WIDTHxHEIGHTxDEPTH.
    explicit XvfbServer(const std::string& screen);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return !display_.empty(); }
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = 0;
    std::string display_;
    std::string error_;
};

} // namespace Quavelle::Test
