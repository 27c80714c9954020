/*
 * Detects the main thread by Linux's rule that its thread id equals the process id.
 */
#include <Foundation/NSThread.h>

#include <unistd.h>

bool NSThread::isMainThread() {
    return gettid() == getpid();
}
