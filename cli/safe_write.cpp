#include "cli/safe_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

namespace korvex::cli {

namespace {

using Kind = WriteResult::Kind;

WriteResult Failed(const std::string& what) {
    return {Kind::Failed, what + ": " + std::strerror(errno)};
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path finally names: symbolic links followed, as an editor
// saves through them, so the link stays and its target gets the contents.
// A link to nothing yet names the file it would lead to.
bool FollowLinks(std::string& path, std::string& problem) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (n < 0) {
            problem = std::string("cannot follow the link: ") + std::strerror(errno);
            return false;
        }
        const std::string to(target.data(), static_cast<std::size_t>(n));
        path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
    }
    problem = "too many levels of symbolic links";
    return false;
}

WriteResult Judge(const std::string& shown, const std::string& path) {
    if (path.empty()) return {Kind::Refused, "no file name given"};
    if (path.back() == '/') return {Kind::Refused, shown + " is a folder, not a file"};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            struct stat dir {};
            if (::stat(FolderOf(path).c_str(), &dir) != 0) {
                return Failed("cannot save into the folder " + FolderOf(path));
            }
            if (!S_ISDIR(dir.st_mode)) return {Kind::Refused, FolderOf(path) + " is not a folder"};
            return {};
        }
        return Failed("cannot look at " + shown);
    }
    if (S_ISDIR(st.st_mode)) return {Kind::Refused, shown + " is a folder, not a file"};
    if (!S_ISREG(st.st_mode)) {
        return {Kind::Refused, shown +
                                   " is not a regular file (a device, FIFO or socket is never "
                                   "replaced by a file)"};
    }
    return {};
}

// The temporary file's name where a signal handler may read it: a
// termination signal while it exists removes it before the program ends.
char g_tempPath[PATH_MAX + 1];
volatile sig_atomic_t g_tempArmed = 0;
constexpr int kTerminating[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RemoveTempAndEnd(int sig) {
    if (g_tempArmed) ::unlink(g_tempPath);
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered, with its usual end, once this handler returns
}

// For as long as it lives, a termination signal removes the temporary file
// named in g_tempPath. Signals a caller ignores stay ignored.
class RemoveOnSignal {
public:
    RemoveOnSignal() {
        g_tempArmed = 1;
        struct sigaction act {};
        act.sa_handler = RemoveTempAndEnd;
        sigemptyset(&act.sa_mask);
        for (std::size_t i = 0; i < std::size(kTerminating); ++i) {
            m_installed[i] = ::sigaction(kTerminating[i], nullptr, &m_old[i]) == 0 &&
                             m_old[i].sa_handler == SIG_DFL &&
                             ::sigaction(kTerminating[i], &act, nullptr) == 0;
        }
    }
    ~RemoveOnSignal() {
        g_tempArmed = 0;
        for (std::size_t i = 0; i < std::size(kTerminating); ++i) {
            if (m_installed[i]) ::sigaction(kTerminating[i], &m_old[i], nullptr);
        }
    }
    RemoveOnSignal(const RemoveOnSignal&) = delete;
    RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

private:
    struct sigaction m_old[std::size(kTerminating)]{};
    bool m_installed[std::size(kTerminating)]{};
};

}  // namespace

WriteResult CheckWriteTarget(const std::string& path) {
    std::string target = path;
    std::string problem;
    if (!FollowLinks(target, problem)) return {Kind::Refused, path + ": " + problem};
    return Judge(path, target);
}

WriteResult WriteFileSafely(const std::string& path, const std::string& contents) {
    std::string target = path;
    std::string problem;
    if (!FollowLinks(target, problem)) return {Kind::Refused, path + ": " + problem};
    if (WriteResult judged = Judge(path, target); !judged.Ok()) return judged;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;

    // Same folder, so the rename stays on one file system and is atomic; a
    // short name of its own, so any legal target name works.
    const std::string dir = FolderOf(target);
    const std::string pattern = dir + "/.korvex-XXXXXX";
    if (pattern.size() > PATH_MAX) {
        errno = ENAMETOOLONG;
        return Failed("cannot create a file in the folder " + dir);
    }
    // The name is made in place, where the signal handler finds it.
    std::memcpy(g_tempPath, pattern.c_str(), pattern.size() + 1);
    const RemoveOnSignal removeOnSignal;
    const int fd = ::mkstemp(g_tempPath);
    if (fd < 0) return Failed("cannot create a file in the folder " + dir);
    const std::string temp = g_tempPath;

    auto fail = [&](const std::string& what) {
        WriteResult r = Failed(what);
        ::close(fd);
        ::unlink(temp.c_str());
        return r;
    };
    // An existing file keeps its mode and owner; a new one is an ordinary
    // file (0666 less the umask), not mkstemp's private one.
    mode_t mode = 0;
    if (replacing) {
        mode = old.st_mode & 07777;
        // Only root may give a file away; others keep their own as owner.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
            return fail("cannot keep the owner of " + path);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail("cannot set the mode of the new " + path);

    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + path);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot flush " + path + " to disk");
    if (::close(fd) != 0) {
        WriteResult r = Failed("cannot write " + path);
        ::unlink(temp.c_str());
        return r;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        WriteResult r = Failed("cannot put the new " + path + " in place");
        ::unlink(temp.c_str());
        return r;
    }
    g_tempArmed = 0;
    // The rename itself is on disk only once the folder is.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return Failed("saved, but cannot flush the folder " + dir);
    // Some file systems cannot flush a folder (EINVAL); there is nothing more to do there.
    if (::fsync(dfd) != 0 && errno != EINVAL) {
        WriteResult r = Failed("saved, but cannot flush the folder " + dir);
        ::close(dfd);
        return r;
    }
    ::close(dfd);
    return {};
}

}  // namespace korvex::cli
