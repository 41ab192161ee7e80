#pragma once
// One program per shifter: an exclusive flock on the shifter's node, taken
// when a link opens and held for the link's life. The kernel drops it when the
// descriptor closes, the program's death included, so a crashed program never
// leaves the shifter locked. hidraw itself lets any number of programs open a
// node; two programs that both switch the shifter's mode and gain would each
// undo the other's work.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/shifter_in_use.h"

namespace korvex::hid {

class NodeLock {
public:
    struct Refusal {
        bool inUse = false;   // another open of the node holds the lock
        std::string message;  // plain words for the user
    };

    // The lock on path, or null with the reason in refused.
    static std::unique_ptr<NodeLock> Take(const std::string& path, Refusal& refused);
    ~NodeLock();
    NodeLock(const NodeLock&) = delete;
    NodeLock& operator=(const NodeLock&) = delete;

private:
    explicit NodeLock(int fd) : m_fd(fd) {}
    int m_fd;
};

// The process holding a flock on the file of this device and inode, as
// /proc/locks lists it (the text given, for tests); nullopt when none is
// listed.
std::optional<pid_t> FlockHolder(const std::string& procLocks, dev_t device, ino_t inode);

// The refusal's words, shared with the other platforms.
using korvex::InUseMessage;

}  // namespace korvex::hid
