/*
 * Reads a calibration file, breaks a time down in UTC and finds the data folder with POSIX calls.
 * ReadCalibrationPath only opens the file; ReadCalibrationFd then owns the descriptor, checks what
 * it is, reads it and closes it on every way out. A failure gives no text and leaves its reason in
 * problem.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cli/calibration_file.h"
#include "cli/platform_files.h"
#include "i18n/translate.h"

namespace korvex::cli {

std::tm UtcTime(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    return utc;
}

std::optional<std::string> ReadCalibrationPath(const std::string& path, std::string& problem) {
    using i18n::Format;
    using i18n::Tr;
    // Not blocking: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem = Format(Tr(N_("cannot be read: %s")), std::strerror(errno));
        return std::nullopt;
    }
    return ReadCalibrationFd(fd, problem);
}

// The caller must pass problem in empty, since any text in it counts as a failure below. An empty
// file is no failure and gives an empty string.
std::optional<std::string> ReadCalibrationFd(int fd, std::string& problem) {
    std::string text;
    using i18n::Format;
    using i18n::Tr;
    struct stat st {};
    // Asking the open descriptor, not the path, makes sure that the file checked is the one read.
    if (::fstat(fd, &st) != 0) {
        // The message is built before close, which may change errno.
        problem = Format(Tr(N_("cannot be read: %s")), std::strerror(errno));
        ::close(fd);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        problem = Tr(N_("is a folder, not a calibration file"));
    } else if (!S_ISREG(st.st_mode)) {
        problem = Tr(N_("is not a regular file (a device, FIFO or socket is never read)"));
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxCalibrationFileBytes) {
        problem = TooLargeText();
    }
    if (!problem.empty()) {
        ::close(fd);
        return std::nullopt;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal broke in before any data came; the read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = Format(Tr(N_("cannot be read: %s")), std::strerror(errno));
            break;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // A file that grows while it is read.
        if (text.size() > kMaxCalibrationFileBytes) {
            // Exactly the limit is accepted, one byte more is refused.
            problem = TooLargeText();
            break;
        }
    }
    ::close(fd);
    if (!problem.empty()) return std::nullopt;
    return text;
}

const char* NoDataHomeText() {
    return N_("no folder for backups is known (neither XDG_DATA_HOME nor HOME is set)");
}

std::filesystem::path DefaultDataHome() {
    // A relative or empty value is passed over: with XDG_DATA_HOME=data and HOME=/home/u the
    // result is /home/u/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "share";
    }
    return {};
}

}  // namespace korvex::cli
