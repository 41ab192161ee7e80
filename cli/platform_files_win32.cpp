/*
 * Does the calibration file reading, UTC conversion and data folder lookup through the Windows API
 * and its C runtime. ReadCalibrationPath opens the file, sorts out folders, devices and oversized
 * files by the open handle, then reads in blocks; a non-empty problem marks failure throughout, so
 * it must come in empty.
 */
#include <cstdlib>

#include "cli/calibration_file.h"
#include "cli/platform_files.h"
#include "i18n/translate.h"
#include "platform/system_error_text_win32.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_api_win32.h"

namespace korvex::cli {

std::tm UtcTime(std::time_t time) {
    std::tm utc{};
    // Microsoft's gmtime_s takes the result first and the time second.
    gmtime_s(&utc, &time);
    return utc;
}

std::optional<std::string> ReadCalibrationPath(const std::string& path, std::string& problem) {
    using i18n::Format;
    using i18n::Tr;
    constexpr std::size_t limit = kMaxCalibrationFileBytes;
    const std::string tooLarge = TooLargeText();
    // The error code is passed in so that a caller can save it before CloseHandle, which may
    // replace the last error.
    const auto cannotRead = [&](DWORD why) {
        problem = Format(Tr(N_("cannot be read: %s")), win32::SystemErrorText(why).c_str());
        return std::nullopt;
    };
    // Backup semantics lets a folder open too, so it is told as one.
    HANDLE file = CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return cannotRead(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(file);
    // Only disk files are asked for their details; for other types info stays zero and the type
    // alone refuses them below.
    if (type == FILE_TYPE_DISK && !GetFileInformationByHandle(file, &info)) {
        const DWORD why = GetLastError();
        CloseHandle(file);
        return cannotRead(why);
    }
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296 bytes.
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (type == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        problem = Tr(N_("is a folder, not a calibration file"));
    } else if (type != FILE_TYPE_DISK) {
        problem = Tr(N_("is not a regular file (a device, FIFO or socket is never read)"));
    } else if (size > limit) {
        problem = tooLarge;
    }
    std::string text;
    char buf[4096];
    // A refusal above skips the loop altogether, and passing the limit inside ends it, so one
    // CloseHandle serves all these ways out.
    while (problem.empty()) {
        DWORD n = 0;
        if (!ReadFile(file, buf, sizeof buf, &n, nullptr)) {
            problem = Format(Tr(N_("cannot be read: %s")),
                             win32::SystemErrorText(GetLastError()).c_str());
            break;
        }
        if (n == 0) break;
        text.append(buf, n);
        // A file that grows while it is read.
        if (text.size() > limit) problem = tooLarge;
    }
    CloseHandle(file);
    if (!problem.empty()) return std::nullopt;
    return text;
}

const char* NoDataHomeText() {
    return N_("no folder for backups is known (%LOCALAPPDATA% is not set)");
}

std::filesystem::path DefaultDataHome() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    // Unset and empty are treated alike: no folder is known.
    if (!local || !*local) return {};
    const std::filesystem::path base(local);
    // A path without a root, such as "data", or one tied to a drive's current folder, such as
    // "C:data", is not absolute and gives an empty result.
    return base.is_absolute() ? base : std::filesystem::path();
}

}  // namespace korvex::cli
