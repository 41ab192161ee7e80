#pragma once
// Writing a whole file so that a reader sees either the old contents or the
// new, never half of them: a temporary file in the target's folder, flushed
// to disk, renamed over the target, then the folder flushed too.
#include <string>

namespace korvex::cli {

struct WriteResult {
    enum class Kind {
        Written,
        Refused,  // the path names no place for a file (a folder, a device...)
        Failed,   // the file system said no; the old file is as it was
    };
    Kind kind = Kind::Written;
    std::string message;  // plain words naming what failed

    bool Ok() const { return kind == Kind::Written; }
    // The terminal actions' exit status for it: 0 written, 1 failed, 2
    // refused.
    int ExitStatus() const { return kind == Kind::Written ? 0 : kind == Kind::Failed ? 1 : 2; }
};

// Whether path may be written at all (Refused with why, else Written);
// nothing is touched. A symbolic link counts as the file it leads to. A
// read-only file is refused unless replaceReadOnly (the user's --force).
WriteResult CheckWriteTarget(const std::string& path, bool replaceReadOnly = false);

// Writes through symbolic links to their target, keeps an existing file's
// mode and (where this user may) its owner, refuses anything but a regular
// file, and on any failure, a termination signal included, leaves the old
// file as it was and no temporary file behind.
WriteResult WriteFileSafely(const std::string& path, const std::string& contents,
                            bool replaceReadOnly = false);

}  // namespace korvex::cli
