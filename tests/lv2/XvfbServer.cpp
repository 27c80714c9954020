#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Quavelle::Test {
namespace {

// A bound for a server that never comes up, not a measure of one that does.
constexpr int kStartTimeoutMilliseconds = 20000;

} // namespace

XvfbServer::XvfbServer(const std::string& screen) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    // The server writes the display number it chose, and a newline, to this descriptor. It
    // must not reset when its last client leaves: a test that opens a second editor after
    // closing the first would find the server mid-reset.
    const std::string displayFd = std::to_string(pipeFds[1]);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", displayFd, "-screen", "0",
                                          screen, "-nolisten",  "tcp",     "-noreset"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test even when the test dies without unwinding (a crash, a
        // timeout's kill), so no server outlives its test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid_ < 0) {
        pid_ = 0;
        error_ = std::string("cannot start Xvfb: ") + std::strerror(errno);
        close(pipeFds[0]);
        return;
    }
    std::string number;
    pollfd ready{pipeFds[0], POLLIN, 0};
    while (poll(&ready, 1, kStartTimeoutMilliseconds) > 0) {
        char c;
        if (read(pipeFds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(pipeFds[0]);
    if (number.empty())
        error_ = "Xvfb did not report a display";
    else
        display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid_ == 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

} // namespace Quavelle::Test
