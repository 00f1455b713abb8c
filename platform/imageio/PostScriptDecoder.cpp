// Encapsulated PostScript through Ghostscript. The interpreter runs as a
// process of its own, with a limit on its memory, so a program that never
// ends (PostScript is a full language) can be stopped, and a fault in it
// harms nothing here. It runs in
// its safe mode and reads the program from its input, so the PostScript
// starts no command and opens no file: the safe mode still lets it use the
// interpreter's temporary folder, which is a new empty one of its own. The
// page is fixed to the bounding box.

#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TemporaryDirectory.h"
#include "platform/imageio/Decoders.h"

extern char** environ;

namespace platform::imageio::decoders {

namespace {

// Long enough for any picture a person draws; a loop that never ends is
// stopped here.
constexpr int kTimeLimitMs = 10000;
// Enough for any drawing, since the page is rendered in bands; a program
// that hoards memory ends with an error here.
constexpr int kMemoryLimitKb = 512 * 1024;

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// A descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

enum class Outcome { NotStarted, TimedOut, Failed, Succeeded };

// Runs the program with the input on its standard input and its standard
// output collected, standard error discarded, the environment's temporary
// folders and its working directory set to `folder`. posix_spawn starts it
// without a fork of this process's memory, so no state of this process is
// shared with the child before it execs (the thread sanitizer, which follows
// a fork, keeps checking the thread that started it). The input goes
// through a socket, so a program that ends before reading it all raises no
// SIGPIPE here.
Outcome run(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
            const QByteArray& input, QByteArray& output) {
    Fd inParent, inChild, outRead, outWrite;
    int in[2], out[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return Outcome::NotStarted;
    inParent.fd = in[0];
    inChild.fd = in[1];
    if (::pipe2(out, O_CLOEXEC) != 0) return Outcome::NotStarted;
    outRead.fd = out[0];
    outWrite.fd = out[1];

    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("TEMP=", 0) == 0 || entry.rfind("TMP=", 0) == 0) continue;
        environment.push_back(entry);
    }
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) environment.push_back(std::string(name) + "=" + folder);
    std::vector<char*> argv, envp;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return Outcome::NotStarted;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return Outcome::NotStarted;
    }
    // The child starts with no signal blocked and every signal at its
    // default, whatever this process ignores or blocks.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    bool prepared = posix_spawn_file_actions_adddup2(&actions, inChild.fd, STDIN_FILENO) == 0 &&
                    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO) == 0 &&
                    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
                    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0;
    pid_t pid = -1;
    const int spawned = prepared ? posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data())
                                 : -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return Outcome::NotStarted;
    inChild.close();
    outWrite.close();
    ::fcntl(inParent.fd, F_SETFL, O_NONBLOCK);
    ::fcntl(outRead.fd, F_SETFL, O_NONBLOCK);

    // Feed the input and collect the output until the output ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeLimitMs);
    qsizetype written = 0;
    bool timedOut = false;
    char buffer[65536];
    while (outRead.fd >= 0) {
        if (inParent.fd >= 0 && written == input.size()) inParent.close();  // end of the program
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{outRead.fd, POLLIN, 0}, {inParent.fd, POLLOUT, 0}};
        const int n = ::poll(fds, inParent.fd >= 0 ? 2 : 1, int(left.count()));
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        if (fds[0].revents) {
            const ssize_t got = ::read(outRead.fd, buffer, sizeof buffer);
            if (got > 0)
                output.append(buffer, got);
            else if (got == 0 || (errno != EAGAIN && errno != EINTR))
                outRead.close();
        }
        if (inParent.fd >= 0 && fds[1].revents) {
            const ssize_t sent = ::send(inParent.fd, input.constData() + written, size_t(input.size() - written),
                                        MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0)
                written += sent;
            else if (sent < 0 && errno != EAGAIN && errno != EINTR)
                inParent.close();  // the program stopped reading
        }
    }
    inParent.close();
    outRead.close();
    // The output ends as the program does; one that goes on without it is
    // stopped at the same time limit.
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, timedOut ? 0 : WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) return Outcome::Failed;
        if (!timedOut && std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            ::kill(pid, SIGKILL);
        } else if (ended == 0) {
            ::usleep(2000);
        }
    }
    if (timedOut) return Outcome::TimedOut;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Succeeded : Outcome::Failed;
}

}  // namespace

QImage decodeEps(const QByteArray& bytes, const ImageHeader& header, std::string* reason) {
    if (header.width <= 0 || header.height <= 0) return refused(reason, "the PostScript states no bounding box");
    if (!sizeAllowed(header.width, header.height, reason)) return {};
    if (header.postScriptLength == 0 || header.postScriptOffset + header.postScriptLength > size_t(bytes.size()))
        return refused(reason, "the PostScript is missing");
    const QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty()) return refused(reason, "Ghostscript (gs), which renders PostScript, is not installed");

    // The picture's own page-ending and state stay inside save and restore;
    // its bounding box's corner is moved to the page's.
    QByteArray program = "save /showpage {} def " + QByteArray::fromStdString(number(-header.boundingX)) + " " +
                         QByteArray::fromStdString(number(-header.boundingY)) + " translate\n";
    program += bytes.mid(qsizetype(header.postScriptOffset), qsizetype(header.postScriptLength));
    program += "\nrestore showpage\n";

    const std::vector<std::string> arguments = {
        "-q", "-K" + std::to_string(kMemoryLimitKb), "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT",
        "-sstdout=%stderr",  // the program's own output stays out of the picture
        "-sDEVICE=pngalpha", "-r72", "-dDEVICEWIDTHPOINTS=" + std::to_string(header.width),
        "-dDEVICEHEIGHTPOINTS=" + std::to_string(header.height), "-dFIXEDMEDIA", "-dTextAlphaBits=4",
        "-dGraphicsAlphaBits=4", "-sOutputFile=-", "-"};
    const std::string privateFolder = temporaryDirectory();
    if (privateFolder.empty()) return refused(reason, "there is no temporary folder for Ghostscript");
    QTemporaryDir scratch(QString::fromStdString(privateFolder) + "/postscript-XXXXXX");
    if (!scratch.isValid()) return refused(reason, "there is no temporary folder for Ghostscript");
    QByteArray png;
    switch (run(gs.toStdString(), arguments, scratch.path().toStdString(), program, png)) {
        case Outcome::NotStarted: return refused(reason, "Ghostscript (gs) could not be started");
        case Outcome::TimedOut: return refused(reason, "the PostScript did not finish in time");
        case Outcome::Failed: return refused(reason, "the PostScript could not be rendered");
        case Outcome::Succeeded: break;
    }
    if (png.isEmpty()) return refused(reason, "the PostScript could not be rendered");
    QImage image;
    if (!image.loadFromData(png, "PNG") || image.width() != header.width || image.height() != header.height)
        return refused(reason, "the PostScript could not be rendered");
    return image;
}

}  // namespace platform::imageio::decoders
