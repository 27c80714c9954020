#pragma once

#include "TemporaryFolder.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace Quavelle::Host {

// What one run of the built `quavelle` command did.
struct QuavelleRun {
    int exitCode = -1; // 128 + the signal's number for a run ended by a signal, as a shell says
    std::string out;
    std::string err;
};

// Who a run is: the tests' own user, or one for whom a file's permission bits hold. For root
// that is root without the capabilities that override them (writing, reading and searching any
// file, acting as any file's owner); it still reaches everything the build made wherever the
// tests run, as another user might not.
enum class RunAs { TestUser, Unprivileged };

// The built `quavelle`, started with the arguments, its streams captured in files.
class QuavelleProcess {
public:
    // `standardInput`: a descriptor the run reads as its standard input, or -1 for the tests'.
    explicit QuavelleProcess(const std::vector<std::string>& arguments,
                             RunAs user = RunAs::TestUser, int standardInput = -1);
    // Ends a run that is still going.
    ~QuavelleProcess();
    QuavelleProcess(const QuavelleProcess&) = delete;
    QuavelleProcess& operator=(const QuavelleProcess&) = delete;

    pid_t pid() const { return child_; }

    // Waits for the run to end.
    QuavelleRun wait();

private:
    TemporaryFolder streams_;
    pid_t child_ = -1;
};

// Runs the built `quavelle` with the arguments to its end.
QuavelleRun runQuavelle(const std::vector<std::string>& arguments, RunAs user = RunAs::TestUser);

// Runs it with `input` on its standard input through a pipe, as `cat FILE | quavelle ...` does.
QuavelleRun runQuavelleFed(const std::vector<std::string>& arguments, const std::string& input);

} // namespace Quavelle::Host
