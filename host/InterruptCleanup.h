#pragma once

#include <functional>
#include <string>

// What an interrupted command leaves behind: nothing. SIGINT, SIGTERM and SIGHUP remove every
// temporary file still tracked, print "quavelle: interrupted" and end the process by the same
// signal, so its exit status says so (128 + the signal's number in a shell: 130 for Ctrl-C).
namespace Quavelle::Host::InterruptCleanup {

// Installs the handlers, once, from main. A signal that was ignored when the program started
// (nohup, a background job) stays ignored.
void install();

// Creates a file from a mkostemp pattern, which it completes, and tracks it until forget().
// Returns the descriptor, or -1 with errno set as mkostemp does; `slot` names the tracking.
// The signals wait while both happen, so no interruption leaves an untracked file.
int createTracked(std::string& pattern, int& slot);

// Stops tracking: the file was moved into place or removed.
void forget(int slot) noexcept;

// Runs `work` with the signals held back, so that no interruption falls inside it: one that
// arrives meanwhile takes effect once it is done.
void deferringSignals(const std::function<void()>& work);

} // namespace Quavelle::Host::InterruptCleanup
