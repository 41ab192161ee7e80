/*
 * Lets one process at a time hold a shifter, using a named file mapping as the lock and its
 * contents to tell others the holder's process id. Take either creates the mapping and returns an
 * object that keeps it, or fills in the refusal and returns null; destroying the object gives the
 * name up.
 */
#include "winhid/shifter_lock.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/shifter_in_use.h"
#include "platform/system_error_text_win32.h"
#include "platform/windows_api_win32.h"

namespace korvex::winhid {

namespace {

// The holder's process id, written once the mapping is made.
struct Held {
    DWORD pid;
};

}  // namespace

std::string LockName(const std::string& path) {
    // FNV-1a over the path in lower case: the same device, however listed,
    // gives the same name.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // The hash also keeps the path's backslashes out of the object name, which may have one only
    // after its Local prefix. The unsigned char keeps bytes above 0x7F in the range tolower
    // accepts.
    for (const unsigned char c : path) {
        hash ^= static_cast<unsigned char>(std::tolower(c));
        hash *= 0x100000001b3ull;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("Local\\korvex-tool-shifter-") + buf;
}

std::unique_ptr<ShifterLock> ShifterLock::Take(const std::string& path, Refusal& refused) {
    refused = {};
    const std::string name = LockName(path);
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(Held), name.c_str());
    // Read at once, before MapViewOfFile can replace it: for an existing name the call still
    // returns a valid handle, and only this code tells the two cases apart.
    const DWORD error = GetLastError();
    if (!mapping) {
        refused.message = "cannot lock " + path + ": " + win32::SystemErrorText(error);
        return nullptr;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Held));
    if (error == ERROR_ALREADY_EXISTS) {
        refused.inUse = true;
        std::optional<long> holder;
        if (view) {
            Held held{};
            std::memcpy(&held, view, sizeof held);
            // A new mapping starts zeroed, so 0 means that the holder has not written its id yet.
            if (held.pid != 0) holder = static_cast<long>(held.pid);
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
        // Only this program makes these objects.
        refused.message = InUseMessage(path, holder, holder ? "korvex-tool" : "");
        return nullptr;
    }
    if (!view) {
        refused.message = "cannot lock " + path + ": " + win32::SystemErrorText(GetLastError());
        CloseHandle(mapping);
        return nullptr;
    }
    const Held held{GetCurrentProcessId()};
    std::memcpy(view, &held, sizeof held);
    return std::unique_ptr<ShifterLock>(new ShifterLock(mapping, view));
}

ShifterLock::~ShifterLock() {
    UnmapViewOfFile(m_view);
    CloseHandle(m_mapping);
}

}  // namespace korvex::winhid
