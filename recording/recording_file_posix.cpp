#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recording/recording_file.h"

namespace korvex::recording {

OpenedRecording OpenRecordingFile(const std::string& path) {
    OpenedRecording opened;
    const auto failed = [&](int fd) {
        opened.reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return opened;
    };
    const auto notAFile = [&](int fd) {
        if (fd >= 0) ::close(fd);
        opened.notAFile = true;
        return opened;
    };
    // A FIFO without a reader would block the open: refused without opening
    // it, and the open itself never waits (one made in between fails it).
    if (struct stat named{}; ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        return notAFile(-1);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return failed(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failed(fd);
    if (!S_ISREG(st.st_mode)) return notAFile(fd);
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return failed(fd);
    // On a file system without locks the recording goes on unguarded.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        opened.busy = true;
        return opened;
    }
    if (::ftruncate(fd, 0) != 0) return failed(fd);
    opened.file = ::fdopen(fd, "wb");
    if (!opened.file) return failed(fd);
    return opened;
}

}  // namespace korvex::recording
