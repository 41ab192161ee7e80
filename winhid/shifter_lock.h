#pragma once
// One program per shifter on Windows: a named file mapping per device path,
// made when a link opens and held for the link's life. Windows frees a named
// object with its last handle, the program's death included, so a crashed
// program never leaves the shifter locked. The mapping holds the holder's
// process id, so a refusal names it as the Linux build does. HID devices
// open shared by default; two programs that both switch the shifter's mode
// and gain would each undo the other's work.
#include <cstdint>
#include <memory>
#include <string>

namespace korvex::winhid {

class ShifterLock {
public:
    struct Refusal {
        bool inUse = false;   // another program holds the lock
        std::string message;  // plain words for the user
    };

    // The lock on path, or null with the reason in refused.
    static std::unique_ptr<ShifterLock> Take(const std::string& path, Refusal& refused);
    ~ShifterLock();
    ShifterLock(const ShifterLock&) = delete;
    ShifterLock& operator=(const ShifterLock&) = delete;

private:
    ShifterLock(void* mapping, void* view) : m_mapping(mapping), m_view(view) {}
    void* m_mapping;
    void* m_view;
};

// The kernel object's name for a device path: Windows device paths differ
// only in case between listings, and an object name may not hold '\'.
// "Local\korvex-tool-shifter-<16 hex digits>".
std::string LockName(const std::string& path);

}  // namespace korvex::winhid
