#include "QuavelleRun.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace Quavelle::Host {

namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Root regains every capability in its bounding set at exec, and those in its inheritable set:
// the overrides leave both.
bool dropPermissionOverrides() {
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
            return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits its 64-bit sets over two structures, so both halves are
    // read and written back.
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (auto& set : data)
        set.inheritable = 0;
    return ::syscall(SYS_capset, &header, data) == 0 &&
           ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0;
}

// In the forked child, so only calls that are safe there: the streams go to files rather than
// pipes, so a chatty run cannot block on a full pipe.
[[noreturn]] void becomeQuavelle(const char* outPath, const char* errPath, char* const* argv,
                                 bool dropOverrides, int standardInput) {
    const int out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
        ::_exit(127);
    if (standardInput >= 0 && ::dup2(standardInput, 0) < 0)
        ::_exit(127);
    if (dropOverrides && !dropPermissionOverrides())
        ::_exit(127);
    ::execve(QUAVELLE_EXECUTABLE, argv, environ);
    ::_exit(127);
}

} // namespace

QuavelleProcess::QuavelleProcess(const std::vector<std::string>& arguments, RunAs user,
                                 int standardInput) {
    const std::string outPath = (streams_ / "out").string();
    const std::string errPath = (streams_ / "err").string();
    std::vector<std::string> argv{QUAVELLE_EXECUTABLE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const bool dropOverrides = user == RunAs::Unprivileged && ::geteuid() == 0;

    child_ = ::fork();
    if (child_ < 0)
        throw std::runtime_error("cannot start " QUAVELLE_EXECUTABLE);
    if (child_ == 0)
        becomeQuavelle(outPath.c_str(), errPath.c_str(), pointers.data(), dropOverrides,
                       standardInput);
}

QuavelleProcess::~QuavelleProcess() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
}

QuavelleRun QuavelleProcess::wait() {
    int status = 0;
    ::waitpid(child_, &status, 0);
    // With the id forgotten, the destructor cannot signal an unrelated process that was later
    // given the same number.
    child_ = -1;
    QuavelleRun run;
    // A run ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = contents(streams_ / "out");
    run.err = contents(streams_ / "err");
    return run;
}

QuavelleRun runQuavelle(const std::vector<std::string>& arguments, RunAs user) {
    // The temporary process object lives to the end of this statement, so its folder still exists
    // while wait() reads the streams.
    return QuavelleProcess(arguments, user).wait();
}

QuavelleRun runQuavelleFed(const std::vector<std::string>& arguments, const std::string& input) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    QuavelleProcess process(arguments, RunAs::TestUser, ends[0]);
    ::close(ends[0]);
    // A run that stops reading must not end the tests with SIGPIPE: blocked, it fails the
    // write instead, and the one it leaves pending is taken before the mask goes back.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    for (std::size_t done = 0; done < input.size();) {
        const ssize_t written = ::write(ends[1], input.data() + done, input.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    ::close(ends[1]);
    const timespec now{};
    while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return process.wait();
}

} // namespace Quavelle::Host
