#ifndef QUAVELLE_NSTHREAD_H
#define QUAVELLE_NSTHREAD_H

class NSThread {
public:
    NSThread() = delete;

    // The process's initial thread is the main thread: it owns the main run loop.
    static bool isMainThread();
};

#endif
