#pragma once

namespace Quavelle::Test {

// Stands where the process's X error handler is (Xlib's default ends the process), counting
// the errors that reach it; the one before goes back when it goes.
class XErrorCounter {
public:
    XErrorCounter();
    ~XErrorCounter();
    XErrorCounter(const XErrorCounter&) = delete;
    XErrorCounter& operator=(const XErrorCounter&) = delete;

    int count() const;
    // Whether it is still the process's handler.
    bool installed() const;
    // An error of the test's own, on a connection of its own.
    static void provoke();
};

} // namespace Quavelle::Test
