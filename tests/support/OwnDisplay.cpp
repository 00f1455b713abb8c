/*
 * Starts a private X server as a child process and switches the environment to it once it answers.
 * The child reports its display number through a pipe; only then is DISPLAY changed, so a failed
 * start leaves the given display in place. The server's process id is kept for the exit handler
 * that stops it.
 */
#include "tests/support/OwnDisplay.h"

#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Zero means there is no server to stop; stopServer sets it back, so a second call does nothing.
pid_t serverPid = 0;

void stopServer() {
    if (serverPid <= 0) return;
    kill(serverPid, SIGTERM);
    // A server too busy to go in five seconds is killed.
    for (int tries = 0; tries < 500 && waitpid(serverPid, nullptr, WNOHANG) == 0; ++tries) usleep(10000);
    // If the loop already reaped the server, this returns -1 rather than 0, and no signal goes to
    // a process id that may have been reused.
    if (waitpid(serverPid, nullptr, WNOHANG) == 0) {
        kill(serverPid, SIGKILL);
        waitpid(serverPid, nullptr, 0);
    }
    serverPid = 0;
}

// Reads the display number the server writes once it accepts connections.
bool readDisplayNumber(int fd, std::string& number) {
    char buffer[32];
    size_t used = 0;
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        // The 20 seconds apply to each wait, not to the whole read.
        if (poll(&waiting, 1, 20000) <= 0) return false;
        ssize_t got = read(fd, buffer + used, sizeof buffer - 1 - used);
        if (got <= 0) return false;
        used += static_cast<size_t>(got);
        buffer[used] = '\0';
        // The number can arrive in pieces, so reading goes on to the newline: "5" then "7\n" gives
        // "57".
        if (std::strchr(buffer, '\n') || used == sizeof buffer - 1) break;
    }
    number.assign(buffer, std::strcspn(buffer, "\n"));
    return !number.empty();
}

}  // namespace

void useOwnDisplay() {
    const char* choice = std::getenv("VISTRANE_TEST_DISPLAY");
    if (choice && std::strcmp(choice, "inherit") == 0) return;
    const std::string server = QStandardPaths::findExecutable("Xvfb").toStdString();
    if (server.empty()) return;

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return;
    }
    if (child == 0) {
        // The server goes when the test program goes, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, its death signal would never come.
        if (getppid() != parent) _exit(1);
        close(pipeFds[0]);
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(pipeFds[1]);
        // -noreset: the server would otherwise reset when its last client
        // leaves, dropping a connection being made at that moment.
        execl(server.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-noreset",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers copied from the parent.
        _exit(127);
    }
    // While the parent held this end open, a server that died would not show as end of file.
    close(pipeFds[1]);
    std::string number;
    const bool started = readDisplayNumber(pipeFds[0], number);
    close(pipeFds[0]);
    serverPid = child;
    if (!started) {
        std::fprintf(stderr, "test display: Xvfb did not start; using the display given\n");
        stopServer();
        return;
    }
    std::atexit(stopServer);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // A leftover Wayland display could draw Qt away from the new server, and the authority file
    // belongs to the old one.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XAUTHORITY");
}

}  // namespace testsupport
