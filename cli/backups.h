#pragma once
// Backups of what a shifter stored, kept on the machine before anything
// overwrites it: one calibration file per backup, in a folder per shifter
// under $XDG_DATA_HOME/korvex-tool/backups/ (default ~/.local/share), named
// by the UTC time it was taken. Identical consecutive backups are not
// repeated; the folder keeps the newest kKeepNewest backups and, beyond
// them, the first backup of each day. "Newest" is the one written last (each
// backup carries its place in that order), whatever the clock said.
//
// Nothing outside the backups is touched: no link below the data folder is
// followed, a folder of another user is refused, and a new backup takes a
// name nothing has yet (cli/backup_folder.h).
#include <filesystem>
#include <string>
#include <vector>

#include "cli/calibration_file.h"
#include "link/shifter_record.h"

namespace korvex::cli {

inline constexpr std::size_t kKeepNewest = 100;

// The backups folder of all shifters: dataHome (when not empty), else
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share, each
// followed by korvex-tool/backups. Empty when none of them is known.
std::filesystem::path BackupsRoot(const std::string& dataHome);

// The folder of one shifter: its serial text, or, for a shifter without a
// serial number, its product and path ("main-dev-hidraw4").
std::string ShifterFolderName(const ShifterRecord& id);

struct Backup {
    std::filesystem::path path;
    CalibrationFile file;
};

struct BackupResult {
    bool ok = false;
    bool repeated = false;       // identical to the newest backup: none written
    std::filesystem::path path;  // the backup holding these values
    std::string message;         // why it failed, in plain words
};

// Keeps values (what the shifter holds now) before they are overwritten.
// now is the UTC time as the file writes it ("2026-12-15T11:50:00Z").
BackupResult KeepBackup(const std::filesystem::path& root, const CalibrationFile& values,
                        const ShifterRecord& id, const std::string& now);

// The shifter's backups, newest first; files that do not read as calibration
// files are left out, and so is anything but a regular file with a backup's
// name. A folder that was refused leaves the list empty with why in problem
// (when given); one that does not exist yet leaves problem empty.
std::vector<Backup> ListBackups(const std::filesystem::path& root, const ShifterRecord& id,
                                std::string* problem = nullptr);

// Every value that differs, as "h8.boundary_1_3 150 -> 160", joined by ", ";
// empty when the sets are equal.
std::string Differences(const StoredSet& from, const StoredSet& to);

// The first value that differs, in the terminal's words ("h8.boundary_1_3
// is 98, expected 100", ...); empty when the sets are equal.
std::string DifferenceText(const StoredSet& expected, const StoredSet& actual);

}  // namespace korvex::cli
