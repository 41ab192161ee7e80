/*
 * Takes an exclusive flock on a device node and, when another open already holds it, works out
 * which process that is for the message. NodeLock::Take tries the lock without waiting; on a
 * conflict it matches the node's device and inode against /proc/locks through FlockHolder, then
 * reads the process name. The lock lives exactly as long as the NodeLock's descriptor.
 */
#include "hidraw/node_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace korvex::hid {

namespace {

// A file that cannot be opened reads as empty text, so a process that has just ended gets an empty
// name.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line of /proc/PID/comm: the program's name as the kernel keeps it.
std::string ProcessName(pid_t pid) {
    std::string name = ReadWhole("/proc/" + std::to_string(pid) + "/comm");
    if (const auto end = name.find('\n'); end != std::string::npos) name.resize(end);
    return name;
}

}  // namespace

std::optional<pid_t> FlockHolder(const std::string& procLocks, dev_t device, ino_t inode) {
    // Lines like "1: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF"; a waiting
    // request has "->" after the number and holds nothing.
    std::istringstream lines(procLocks);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        fields >> number >> kind;
        if (kind == "->" || kind != "FLOCK") continue;
        fields >> mode >> access >> pid >> file;
        unsigned major = 0, minor = 0;
        unsigned long long ino = 0;
        char c1 = 0, c2 = 0;
        std::istringstream id(file);
        // Device numbers are hexadecimal and the inode decimal: "08:10:1234" is major 8, minor 16,
        // inode 1234.
        id >> std::hex >> major >> c1 >> minor >> c2 >> std::dec >> ino;
        if (!id || c1 != ':' || c2 != ':') continue;
        if (makedev(major, minor) != device || ino != inode) continue;
        char* end = nullptr;
        const long value = std::strtol(pid.c_str(), &end, 10);
        if (end && *end == '\0' && value > 0) return static_cast<pid_t>(value);
    }
    return std::nullopt;
}

std::unique_ptr<NodeLock> NodeLock::Take(const std::string& path, Refusal& refused) {
    refused = {};
    // Close-on-exec matters for the lock: a child program inheriting the descriptor would keep it
    // held after this one closes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refused.message = "cannot open " + path + " to lock it: " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::unique_ptr<NodeLock>(new NodeLock(fd));
    const int err = errno;
    if (err == EWOULDBLOCK) {
        refused.inUse = true;
        struct stat st {};
        std::optional<pid_t> holder;
        if (::fstat(fd, &st) == 0) {
            // st_dev is the file system the node lies on, which is what /proc/locks lists, not the
            // device the node stands for (st_rdev). The holder may let go before this read; the
            // message then goes without a process.
            holder = FlockHolder(ReadWhole("/proc/locks"), st.st_dev, st.st_ino);
        }
        refused.message = InUseMessage(path, holder, holder ? ProcessName(*holder) : "");
    } else {
        refused.message = "cannot lock " + path + ": " + std::strerror(err);
    }
    ::close(fd);
    return nullptr;
}

NodeLock::~NodeLock() { ::close(m_fd); }

}  // namespace korvex::hid
