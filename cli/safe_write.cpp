#include "cli/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace korvex::cli {

namespace {
std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }
}  // namespace

std::string WriteFileSafely(const std::string& path, const std::string& contents) {
    if (path.empty()) return "no file name given";
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return path + " names a folder, not a file";

    // Same folder, so the rename stays on one file system and is atomic.
    std::string temp = (slash == std::string::npos ? "" : dir) + "." + base + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return Why("cannot create a file in " + dir);
    temp.assign(name.data());

    auto fail = [&](const std::string& what) {
        const std::string message = Why(what);
        close(fd);
        unlink(temp.c_str());
        return message;
    };
    // mkstemp makes the file private; a saved calibration is an ordinary
    // file (0666 less the umask).
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) return fail("cannot set the mode of " + temp);

    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + temp);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) return fail("cannot flush " + temp);
    if (close(fd) != 0) {
        const std::string message = Why("cannot close " + temp);
        unlink(temp.c_str());
        return message;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const std::string message = Why("cannot rename " + temp + " to " + path);
        unlink(temp.c_str());
        return message;
    }
    return {};
}

}  // namespace korvex::cli
