// The backups folder on Windows: from korvex-tool down no folder may be a
// link (a symbolic link or a junction, both reparse points), a backup is
// written beside its name and moved there without replacing anything, and a
// backup that is a link is neither listed nor read.
#include <atomic>

#include "cli/backup_folder.h"
#include "cli/backup_order.h"
#include "cli/calibration_file.h"
#include "i18n/translate.h"
#include "platform/system_error_text_win32.h"
#include "platform/utf8_path.h"
#include "platform/windows_api_win32.h"

namespace korvex::cli {

namespace fs = std::filesystem;

namespace {

std::string WithReason(const char* format, const fs::path& path, DWORD error) {
    return i18n::Format(format, Utf8FromPath(path).c_str(), win32::SystemErrorText(error).c_str());
}

// Why path is not a folder to keep backups in; empty when it is one.
std::string JudgeFolder(const fs::path& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return i18n::Format(
            N_("%s is a symbolic link; backups are kept only in a real folder, nothing is "
               "followed"),
            Utf8FromPath(path).c_str());
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return i18n::Format(N_("%s is not a folder"), Utf8FromPath(path).c_str());
    }
    return {};
}

// A regular file, not a link.
bool PlainFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

std::optional<BackupFolder> BackupFolder::Open(const fs::path& root, const std::string& name,
                                               bool create, std::string& problem) {
    problem.clear();
    std::vector<fs::path> parts;
    for (const fs::path& part : root.relative_path()) {
        if (!part.empty()) parts.push_back(part);  // "a/" ends in an empty one
    }
    parts.push_back(PathFromUtf8(name));
    // korvex-tool, backups and the shifter's folder are the program's own;
    // the path to the data folder above them is the user's to place.
    const std::size_t own = parts.size() >= 3 ? parts.size() - 3 : 0;
    fs::path path = root.root_path();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        path /= parts[i];
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD why = GetLastError();
            if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) {
                problem = WithReason(N_("cannot open the folder %s: %s"), path, why);
                return std::nullopt;
            }
            if (!create) return std::nullopt;  // no backups yet
            if (!CreateDirectoryW(path.c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS) {
                problem = WithReason(N_("cannot create %s: %s"), path, GetLastError());
                return std::nullopt;
            }
            attributes = GetFileAttributesW(path.c_str());
        }
        if (i < own) continue;
        if (std::string why = JudgeFolder(path, attributes); !why.empty()) {
            problem = std::move(why);
            return std::nullopt;
        }
    }
    return BackupFolder(-1, path);
}

BackupFolder::BackupFolder(BackupFolder&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
}

BackupFolder::~BackupFolder() = default;

std::vector<std::string> BackupFolder::BackupNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(m_path, ec)) {
        const std::string leaf = Utf8FromPath(e.path().filename());
        if (!ParseBackupName(leaf)) continue;
        if (PlainFile(GetFileAttributesW(e.path().c_str()))) names.push_back(leaf);
    }
    return names;
}

std::optional<std::string> BackupFolder::Read(const std::string& name) const {
    const fs::path path = m_path / PathFromUtf8(name);
    // The link itself is opened, never what it leads to, and refused.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool plain = GetFileType(file) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(file, &info) &&
                       PlainFile(info.dwFileAttributes) && info.nFileSizeHigh == 0 &&
                       info.nFileSizeLow <= kMaxCalibrationFileBytes;
    std::string text;
    char buf[4096];
    DWORD n = 0;
    while (plain && ReadFile(file, buf, sizeof buf, &n, nullptr) && n > 0) {
        text.append(buf, n);
        if (text.size() > kMaxCalibrationFileBytes) break;
    }
    CloseHandle(file);
    if (!plain || text.size() > kMaxCalibrationFileBytes) return std::nullopt;
    return text;
}

std::optional<std::string> BackupFolder::Create(const std::string& stem,
                                                const std::string& contents, std::string& problem) {
    const fs::path first = m_path / PathFromUtf8(BackupFileName(stem, 1));
    static std::atomic<unsigned> made{0};
    fs::path temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = m_path / (".korvex-backup-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(made++) + "-" + std::to_string(GetTickCount64()) + ".tmp");
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE &&
            (GetLastError() != ERROR_FILE_EXISTS || attempt == 100)) {
            problem =
                WithReason(N_("cannot create a file in the folder %s: %s"), m_path, GetLastError());
            return std::nullopt;
        }
    }
    const auto fail = [&](const char* format, DWORD error) {
        problem = WithReason(format, first, error);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        DeleteFileW(temp.c_str());
        return std::nullopt;
    };
    for (std::size_t at = 0; at < contents.size();) {
        DWORD n = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(contents.size() - at, 1 << 20));
        if (!WriteFile(file, contents.data() + at, chunk, &n, nullptr)) {
            return fail(N_("cannot write %s: %s"), GetLastError());
        }
        at += n;
    }
    if (!FlushFileBuffers(file)) return fail(N_("cannot flush %s to disk: %s"), GetLastError());
    const BOOL closed = CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!closed) return fail(N_("cannot write %s: %s"), GetLastError());
    // Without MOVEFILE_REPLACE_EXISTING the move fails on any entry of that
    // name, so no backup and nothing else is ever replaced.
    for (long n = 1; n <= kMaxBackupsPerSecond; ++n) {
        const std::string name = BackupFileName(stem, n);
        if (MoveFileExW(temp.c_str(), (m_path / PathFromUtf8(name)).c_str(),
                        MOVEFILE_WRITE_THROUGH)) {
            return name;
        }
        const DWORD why = GetLastError();
        if (why != ERROR_ALREADY_EXISTS && why != ERROR_FILE_EXISTS) {
            return fail(N_("cannot put the new %s in place: %s"), why);
        }
    }
    return fail(N_("cannot put the new %s in place: %s"), ERROR_FILE_EXISTS);
}

void BackupFolder::Remove(const std::string& name) {
    // A backup that cannot be taken away is only one more kept.
    DeleteFileW((m_path / PathFromUtf8(name)).c_str());
}

}  // namespace korvex::cli
