#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

#include "cli/safe_write.h"
#include "cli/write_all.h"
#include "i18n/translate.h"

namespace korvex::cli {

namespace {

using Kind = WriteResult::Kind;

// The messages are English, with the paths and the system's reason filled
// in; the terminal and the window translate them where they show them
// (the formats are among i18n/shown_text.cpp's).

// A format of a path and the system's reason for errno.
WriteResult Failed(const char* format, const std::string& path) {
    const int error = errno;
    return {Kind::Failed, i18n::Format(format, path.c_str(), std::strerror(error))};
}

WriteResult Refused(const char* format, const std::string& path) {
    return {Kind::Refused, i18n::Format(format, path.c_str())};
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
            const int error = errno;
            problem = i18n::Format(N_("cannot follow the link %s: %s"), path.c_str(),
                                   std::strerror(error));
            return false;
        }
        const std::string to(target.data(), static_cast<std::size_t>(n));
        path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
    }
    problem = i18n::Format(N_("%s: too many levels of symbolic links"), path.c_str());
    return false;
}

// No one may write it, or this user may not: a file the user made read-only
// to keep it (root passes every access check, so the mode counts too). A
// read-only file system is no such choice; its write fails as it comes.
bool ReadOnly(const struct stat& st, const std::string& path) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

WriteResult Judge(const std::string& shown, const std::string& path, bool replaceReadOnly) {
    if (path.empty()) return {Kind::Refused, N_("no file name given")};
    if (path.back() == '/') return Refused(N_("%s is a folder, not a file"), shown);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            struct stat dir {};
            if (::stat(FolderOf(path).c_str(), &dir) != 0) {
                return Failed(N_("cannot save into the folder %s: %s"), FolderOf(path));
            }
            if (!S_ISDIR(dir.st_mode)) return Refused(N_("%s is not a folder"), FolderOf(path));
            return {};
        }
        return Failed(N_("cannot look at %s: %s"), shown);
    }
    if (S_ISDIR(st.st_mode)) return Refused(N_("%s is a folder, not a file"), shown);
    if (!S_ISREG(st.st_mode)) {
        return Refused(N_("%s is not a regular file (a device, FIFO or socket is never replaced "
                          "by a file)"),
                       shown);
    }
    if (!replaceReadOnly && ReadOnly(st, path)) {
        return Refused(N_("%s is read-only; add --force to replace it"), shown);
    }
    // A file another program holds locked while it writes it (a recording
    // korvex-tool is making) is not replaced under it: the writer would go
    // on into the old file, and what it writes would be lost.
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
        const bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (busy) return Refused(N_("%s is being written by another program"), shown);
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

WriteResult CheckWriteTarget(const std::string& path, bool replaceReadOnly) {
    std::string target = path;
    std::string problem;
    if (!FollowLinks(target, problem)) return {Kind::Refused, problem};
    return Judge(path, target, replaceReadOnly);
}

WriteResult WriteFileSafely(const std::string& path, const std::string& contents,
                            bool replaceReadOnly) {
    std::string target = path;
    std::string problem;
    if (!FollowLinks(target, problem)) return {Kind::Refused, problem};
    if (WriteResult judged = Judge(path, target, replaceReadOnly); !judged.Ok()) return judged;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;

    // Same folder, so the rename stays on one file system and is atomic; a
    // short name of its own, so any legal target name works.
    const std::string dir = FolderOf(target);
    const std::string pattern = dir + "/.korvex-XXXXXX";
    if (pattern.size() > PATH_MAX) {
        errno = ENAMETOOLONG;
        return Failed(N_("cannot create a file in the folder %s: %s"), dir);
    }
    // The name is made in place, where the signal handler finds it.
    std::memcpy(g_tempPath, pattern.c_str(), pattern.size() + 1);
    const RemoveOnSignal removeOnSignal;
    const int fd = ::mkstemp(g_tempPath);
    if (fd < 0) return Failed(N_("cannot create a file in the folder %s: %s"), dir);
    const std::string temp = g_tempPath;

    auto fail = [&](const char* format) {
        WriteResult r = Failed(format, path);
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
            return fail(N_("cannot keep the owner of %s: %s"));
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(N_("cannot set the mode of the new %s: %s"));

    if (!WriteAll(fd, contents)) return fail(N_("cannot write %s: %s"));
    if (::fsync(fd) != 0) return fail(N_("cannot flush %s to disk: %s"));
    if (::close(fd) != 0) {
        WriteResult r = Failed(N_("cannot write %s: %s"), path);
        ::unlink(temp.c_str());
        return r;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        WriteResult r = Failed(N_("cannot put the new %s in place: %s"), path);
        ::unlink(temp.c_str());
        return r;
    }
    g_tempArmed = 0;
    // The rename itself is on disk only once the folder is.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return Failed(N_("saved, but cannot flush the folder %s: %s"), dir);
    // Some file systems cannot flush a folder (EINVAL); there is nothing more to do there.
    if (::fsync(dfd) != 0 && errno != EINVAL) {
        WriteResult r = Failed(N_("saved, but cannot flush the folder %s: %s"), dir);
        ::close(dfd);
        return r;
    }
    ::close(dfd);
    return {};
}

}  // namespace korvex::cli
