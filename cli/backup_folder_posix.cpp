// The backups folder on a POSIX system: every step taken relative to a
// folder held open, so a link planted anywhere below the data folder is
// refused, never followed.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "cli/backup_folder.h"
#include "cli/backup_order.h"
#include "cli/calibration_file.h"
#include "cli/write_all.h"
#include "i18n/translate.h"

namespace korvex::cli {

namespace fs = std::filesystem;

namespace {

// The messages are English, with the paths and the system's reason filled
// in; the terminal and the window translate them where they show them (the
// formats are among i18n/shown_text.cpp's).
std::string WithReason(const char* format, const fs::path& path, int error) {
    return i18n::Format(format, path.string().c_str(), std::strerror(error));
}

// Why the entry `name` of the folder at is not a folder to go into.
std::string RefusedEntry(int at, const std::string& name, const fs::path& path, int error) {
    struct stat st {};
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            return i18n::Format(
                N_("%s is a symbolic link; backups are kept only in a real folder, nothing is "
                   "followed"),
                path.string().c_str());
        }
        if (!S_ISDIR(st.st_mode))
            return i18n::Format(N_("%s is not a folder"), path.string().c_str());
    }
    return WithReason(N_("cannot open the folder %s: %s"), path, error);
}

// The folder's own checks once it is open: a folder, this user's, and (when
// private) readable by this user alone.
std::string JudgeFolder(int fd, const fs::path& path, bool makePrivate) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return WithReason(N_("cannot open the folder %s: %s"), path, errno);
    if (!S_ISDIR(st.st_mode)) return i18n::Format(N_("%s is not a folder"), path.string().c_str());
    if (st.st_uid != ::geteuid()) {
        return i18n::Format(
            N_("%s belongs to another user (user ID %u); backups are kept only in folders of "
               "your own"),
            path.string().c_str(), static_cast<unsigned>(st.st_uid));
    }
    // The backups hold a serial number.
    if (makePrivate && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        return WithReason(N_("cannot make %s readable by you alone: %s"), path, errno);
    }
    return {};
}

}  // namespace

std::optional<BackupFolder> BackupFolder::Open(const fs::path& root, const std::string& name,
                                               bool create, std::string& problem) {
    problem.clear();
    std::vector<std::string> parts;
    for (const fs::path& part : root.relative_path()) {
        if (!part.empty()) parts.push_back(part.string());  // "a/" ends in an empty one
    }
    parts.push_back(name);
    // korvex-tool, backups and the shifter's folder are the program's own.
    const std::size_t own = parts.size() >= 3 ? parts.size() - 3 : 0;
    const std::size_t privateFrom = parts.size() >= 2 ? parts.size() - 2 : 0;

    fs::path path = root.root_path();
    int fd = ::open(root.is_absolute() ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem = WithReason(N_("cannot open the folder %s: %s"), path.empty() ? "." : path, errno);
        return std::nullopt;
    }
    auto fail = [&fd](std::string why, std::string& out) {
        ::close(fd);
        out = std::move(why);
        return std::nullopt;
    };
    bool made = false;  // a folder was made: every one below it is the program's too
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        path /= part;
        if (i < own && !made) {
            // The user's own path to the data folder: links there are theirs.
            const int next = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (next >= 0) {
                ::close(fd);
                fd = next;
                continue;
            }
            if (errno != ENOENT) {
                return fail(WithReason(N_("cannot open the folder %s: %s"), path, errno), problem);
            }
        }
        if (create) {
            if (::mkdirat(fd, part.c_str(), 0700) == 0) {
                made = true;
            } else if (errno != EEXIST) {
                return fail(WithReason(N_("cannot create %s: %s"), path, errno), problem);
            }
        }
        const int next =
            ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int error = errno;
            if (error == ENOENT && !create) {
                ::close(fd);
                return std::nullopt;  // no backups yet
            }
            return fail(RefusedEntry(fd, part, path, error), problem);
        }
        ::close(fd);
        fd = next;
        if (std::string why = JudgeFolder(fd, path, i >= privateFrom); !why.empty()) {
            return fail(std::move(why), problem);
        }
    }
    return BackupFolder(fd, path);
}

BackupFolder::BackupFolder(BackupFolder&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
}

BackupFolder::~BackupFolder() {
    if (m_fd >= 0) ::close(m_fd);
}

std::vector<std::string> BackupFolder::BackupNames() const {
    std::vector<std::string> names;
    const int listing = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (!ParseBackupName(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(m_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            names.emplace_back(e->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

std::optional<std::string> BackupFolder::Read(const std::string& name) const {
    const int fd =
        ::openat(m_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::string problem;
    return ReadCalibrationFd(fd, problem);
}

std::optional<std::string> BackupFolder::Create(const std::string& stem,
                                                const std::string& contents, std::string& problem) {
    const fs::path first = m_path / BackupFileName(stem, 1);
    // A name no backup and no other program's temporary file has.
    static std::atomic<unsigned> made{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        temp = ".korvex-backup-" + std::to_string(::getpid()) + "-" + std::to_string(made++) + "-" +
               std::to_string(now.tv_nsec) + ".tmp";
        fd = ::openat(m_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) {
            problem = WithReason(N_("cannot create a file in the folder %s: %s"), m_path, errno);
            return std::nullopt;
        }
    }
    auto fail = [&](const char* format, int error) {
        problem = WithReason(format, first, error);
        if (fd >= 0) ::close(fd);
        ::unlinkat(m_fd, temp.c_str(), 0);
        return std::nullopt;
    };
    // Whatever the umask: this user's alone.
    if (::fchmod(fd, 0600) != 0) return fail(N_("cannot set the mode of the new %s: %s"), errno);
    if (!WriteAll(fd, contents)) return fail(N_("cannot write %s: %s"), errno);
    if (::fsync(fd) != 0) return fail(N_("cannot flush %s to disk: %s"), errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(N_("cannot write %s: %s"), errno);

    // The name is taken by a hard link, which fails on any entry there (a
    // link to nothing too) where a rename would replace it; a file system
    // without hard links renames without replacing instead.
    bool renaming = false;
    std::optional<std::string> taken;
    for (long n = 1; n <= kMaxBackupsPerSecond && !taken; ++n) {
        const std::string name = BackupFileName(stem, n);
        int rc = renaming ? -1 : ::linkat(m_fd, temp.c_str(), m_fd, name.c_str(), 0);
        if (!renaming && rc != 0 && (errno == EPERM || errno == EOPNOTSUPP)) renaming = true;
        if (renaming) {
            rc = ::renameat2(m_fd, temp.c_str(), m_fd, name.c_str(), RENAME_NOREPLACE);
        }
        if (rc == 0) {
            taken = name;
        } else if (errno != EEXIST) {
            return fail(N_("cannot put the new %s in place: %s"), errno);
        }
    }
    if (!taken) return fail(N_("cannot put the new %s in place: %s"), EEXIST);
    if (!renaming && ::unlinkat(m_fd, temp.c_str(), 0) != 0) {
        problem = WithReason(N_("cannot remove the temporary file %s: %s"), m_path / temp, errno);
        return std::nullopt;
    }
    // The new name is on disk only once the folder is; some file systems
    // cannot flush a folder (EINVAL), and there is nothing more to do there.
    if (::fsync(m_fd) != 0 && errno != EINVAL) {
        problem = WithReason(N_("cannot flush %s to disk: %s"), m_path, errno);
        return std::nullopt;
    }
    return taken;
}

void BackupFolder::Remove(const std::string& name) {
    // A backup that cannot be taken away is only one more kept.
    ::unlinkat(m_fd, name.c_str(), 0);
}

}  // namespace korvex::cli
