// Safe writes on Windows: a temporary file in the target's folder, written
// and flushed (FlushFileBuffers), then put in place in one step: ReplaceFileW
// over an existing file, which keeps its attributes, security and streams;
// MoveFileExW with write-through for a new one.
#include <filesystem>
#include <random>

#include "cli/safe_write.h"
#include "i18n/translate.h"
#include "platform/system_error_text_win32.h"
#include "platform/utf8_path.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_api_win32.h"

namespace korvex::cli {

namespace {

namespace fs = std::filesystem;
using Kind = WriteResult::Kind;

WriteResult FailedWith(const char* format, const std::string& path, DWORD why) {
    return {Kind::Failed, i18n::Format(format, path.c_str(), win32::SystemErrorText(why).c_str())};
}

WriteResult Failed(const char* format, const std::string& path) {
    return FailedWith(format, path, GetLastError());
}

WriteResult Refused(const char* format, const std::string& path) {
    return {Kind::Refused, i18n::Format(format, path.c_str())};
}

bool EndsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// The file a path finally names: symbolic links followed, as an editor
// saves through them.
bool FollowLinks(fs::path& path, std::string& problem) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return true;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) {
            problem = i18n::Format(N_("cannot follow the link %s: %s"), Utf8FromPath(path).c_str(),
                                   ec.message().c_str());
            return false;
        }
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    problem = i18n::Format(N_("%s: too many levels of symbolic links"), Utf8FromPath(path).c_str());
    return false;
}

fs::path FolderOf(const fs::path& path) {
    const fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

WriteResult Judge(const std::string& shown, const fs::path& path, bool replaceReadOnly) {
    if (path.empty()) return {Kind::Refused, N_("no file name given")};
    if (EndsInSeparator(shown)) return Refused(N_("%s is a folder, not a file"), shown);
    const std::wstring wide = path.wstring();
    // A device (CON, NUL, COM1) or a pipe is never replaced by a file: what
    // exists tells its type once opened (a console only for reading or
    // writing, a file for no access at all). Nothing is read or written.
    for (const DWORD access : {DWORD{0}, DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
        HANDLE any = CreateFileW(wide.c_str(), access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (any == INVALID_HANDLE_VALUE) continue;
        const DWORD type = GetFileType(any);
        CloseHandle(any);
        if (type != FILE_TYPE_DISK) {
            return Refused(N_("%s is not a regular file (a device, FIFO or socket is never "
                              "replaced by a file)"),
                           shown);
        }
        break;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD why = GetLastError();
        if (why == ERROR_FILE_NOT_FOUND) {
            const std::string folder = Utf8FromPath(FolderOf(path));
            const DWORD dir = GetFileAttributesW(FolderOf(path).wstring().c_str());
            if (dir == INVALID_FILE_ATTRIBUTES) {
                return Failed(N_("cannot save into the folder %s: %s"), folder);
            }
            if (!(dir & FILE_ATTRIBUTE_DIRECTORY)) return Refused(N_("%s is not a folder"), folder);
            return {};
        }
        if (why == ERROR_PATH_NOT_FOUND) {
            return FailedWith(N_("cannot save into the folder %s: %s"),
                              Utf8FromPath(FolderOf(path)), why);
        }
        return FailedWith(N_("cannot look at %s: %s"), shown, why);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return Refused(N_("%s is a folder, not a file"), shown);
    }
    // A file the user made read-only to keep it.
    if ((attributes & FILE_ATTRIBUTE_READONLY) && !replaceReadOnly) {
        return Refused(N_("%s is read-only; add --force to replace it"), shown);
    }
    // A file another program has open for writing (a recording korvex-tool
    // is making) is not replaced under it.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) {
            return Refused(N_("%s is being written by another program"), shown);
        }
        return {};
    }
    CloseHandle(file);
    return {};
}

// A new file beside the target, with a name of its own.
HANDLE CreateTemporary(const fs::path& folder, fs::path& name) {
    std::random_device seed;
    std::mt19937 random(seed());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, sizeof(kLetters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf = ".korvex-";
        for (int i = 0; i < 6; ++i) leaf += kLetters[pick(random)];
        name = folder / leaf;
        HANDLE file = CreateFileW(name.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

WriteResult CheckWriteTarget(const std::string& path, bool replaceReadOnly) {
    fs::path target = PathFromUtf8(path);
    std::string problem;
    if (!FollowLinks(target, problem)) return {Kind::Refused, problem};
    return Judge(path, target, replaceReadOnly);
}

WriteResult WriteFileSafely(const std::string& path, const std::string& contents,
                            bool replaceReadOnly) {
    fs::path target = PathFromUtf8(path);
    std::string problem;
    if (!FollowLinks(target, problem)) return {Kind::Refused, problem};
    if (WriteResult judged = Judge(path, target, replaceReadOnly); !judged.Ok()) return judged;
    const DWORD oldAttributes = GetFileAttributesW(target.wstring().c_str());
    const bool replacing = oldAttributes != INVALID_FILE_ATTRIBUTES;

    const fs::path folder = FolderOf(target);
    fs::path temp;
    HANDLE file = CreateTemporary(folder, temp);
    if (file == INVALID_HANDLE_VALUE) {
        return Failed(N_("cannot create a file in the folder %s: %s"), Utf8FromPath(folder));
    }
    const auto fail = [&](const char* format) {
        const DWORD why = GetLastError();
        CloseHandle(file);
        DeleteFileW(temp.wstring().c_str());
        return FailedWith(format, path, why);
    };
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 20));
        DWORD n = 0;
        if (!WriteFile(file, p, chunk, &n, nullptr)) return fail(N_("cannot write %s: %s"));
        p += n;
        left -= n;
    }
    if (!FlushFileBuffers(file)) return fail(N_("cannot flush %s to disk: %s"));
    if (!CloseHandle(file)) {
        const DWORD why = GetLastError();
        DeleteFileW(temp.wstring().c_str());
        return FailedWith(N_("cannot write %s: %s"), path, why);
    }
    // ReplaceFileW gives the new file the old one's attributes; given to it
    // first as well, they stay where a file system (or wine) does not.
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (replacing && (oldAttributes & kKept)) {
        SetFileAttributesW(temp.wstring().c_str(), oldAttributes & kKept);
    }
    // A read-only file (replaced with --force) cannot be replaced as it is:
    // its mark comes off for the step and goes onto the new file after.
    const bool readOnly = replacing && (oldAttributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) {
        SetFileAttributesW(target.wstring().c_str(), oldAttributes & ~FILE_ATTRIBUTE_READONLY);
    }
    const BOOL placed =
        replacing ? ReplaceFileW(target.wstring().c_str(), temp.wstring().c_str(), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                  : MoveFileExW(temp.wstring().c_str(), target.wstring().c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const DWORD why = placed ? 0 : GetLastError();
    if (readOnly) SetFileAttributesW(target.wstring().c_str(), oldAttributes);
    if (!placed) {
        DeleteFileW(temp.wstring().c_str());
        return FailedWith(N_("cannot put the new %s in place: %s"), path, why);
    }
    return {};
}

}  // namespace korvex::cli
