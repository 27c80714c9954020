#pragma once

class NSThread {
public:
    NSThread() = delete;

    // The process's initial thread is the main thread: it owns the main run loop.
    static bool isMainThread();
};
