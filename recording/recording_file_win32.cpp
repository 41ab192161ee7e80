#include <fcntl.h>
#include <io.h>

#include "platform/system_error_text_win32.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_api_win32.h"
#include "recording/recording_file.h"

namespace korvex::recording {

OpenedRecording OpenRecordingFile(const std::string& path) {
    OpenedRecording opened;
    // Others may read it as it grows; no second writer gets it: Windows keeps
    // the sharing mode for the handle's life and drops it when the program
    // dies, as flock on Linux.
    HANDLE handle = CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        if (why == ERROR_SHARING_VIOLATION || why == ERROR_LOCK_VIOLATION) {
            opened.busy = true;
        } else {
            opened.reason = win32::SystemErrorText(why);
        }
        return opened;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        opened.notAFile = true;
        return opened;
    }
    if (!SetEndOfFile(handle)) {
        opened.reason = win32::SystemErrorText(GetLastError());
        CloseHandle(handle);
        return opened;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        opened.reason = "no file descriptor";
        CloseHandle(handle);
        return opened;
    }
    opened.file = _fdopen(fd, "wb");
    if (!opened.file) {
        opened.reason = "no stream";
        _close(fd);
    }
    return opened;
}

}  // namespace korvex::recording
