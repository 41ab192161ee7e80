#include <io.h>

#include "platform/same_file.h"
#include "platform/utf8_path.h"
#include "platform/windows_api_win32.h"

namespace korvex {

namespace {

// A file's identity on Windows: its volume's serial number and its index
// there (stat's st_ino is 0 for every file).
bool Identity(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
}

}  // namespace

bool SameFileAsDescriptor(int fd, const std::string& name) {
    if (name.empty()) return false;
    BY_HANDLE_FILE_INFORMATION open{}, named{};
    if (!Identity(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), open)) return false;
    HANDLE file = CreateFileW(PathFromUtf8(name).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = Identity(file, named);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return known && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
           open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
}

}  // namespace korvex
