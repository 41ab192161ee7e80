#pragma once
// A Windows handle owned by one object, closed with it, and a device
// opened only to ask about it.
#include <string>

#include "platform/windows_api_win32.h"

namespace korvex::winhid {

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE value) : h(value) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return h && h != INVALID_HANDLE_VALUE; }
    void Reset() {
        if (Valid()) CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
};

// Opened without read or write access: enough for the attributes, the
// capabilities and the strings, and allowed while another program reads.
inline HANDLE OpenForQuery(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

}  // namespace korvex::winhid
