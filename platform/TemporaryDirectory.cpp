/*
 * Keeps one folder for the life of the process. Whichever public function runs first creates it
 * through folder(), later calls share it, and the static's destructor removes it at exit. A failed
 * creation isn't retried: the path stays empty and callers get empty paths or false.
 */
#include "platform/TemporaryDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string makeFolder() {
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* base = std::getenv(var);
        if (!base || !*base) continue;
        std::string templ = std::string(base) + "/vistrane-XXXXXX";
        // mkdtemp fills in the X's inside templ and returns a pointer into it; the return copies
        // the text before templ is destroyed. On failure the next base is tried.
        if (char* made = mkdtemp(templ.data())) return made;
    }
    std::string templ = "/tmp/vistrane-XXXXXX";
    if (char* made = mkdtemp(templ.data())) return made;
    return {};
}

struct Folder {
    std::string path;
    pid_t owner = getpid();
    Folder() : path(makeFolder()) {
        if (!path.empty()) chmod(path.c_str(), 0700);
    }
    ~Folder() {
        // A forked child shares the path; only the process that made it cleans up.
        if (!path.empty() && getpid() == owner) {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

}  // namespace

std::string temporaryDirectory() { return folder().path; }

std::string temporaryFilePath(const std::string& fileName) {
    const std::string& dir = folder().path;
    // A name with a slash, such as a/b, is refused. Only the path is built; no file is created.
    if (dir.empty() || fileName.empty() || fileName.find('/') != std::string::npos) return {};
    return dir + "/" + fileName;
}

bool emptyTemporaryDirectory() {
    const std::string& dir = folder().path;
    if (dir.empty()) return false;
    std::error_code ec;
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        // A separate code per entry, so one failed removal lowers ok but doesn't stop the rest.
        std::error_code rm;
        fs::remove_all(entry.path(), rm);
        if (rm) ok = false;
    }
    return ok && !ec;
}

}  // namespace platform
