#pragma once
// Which files of a shifter's backups folder are backups, which of them was
// written last, and which the folder no longer keeps. Nothing here touches
// the file system, so every system's backups share it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::cli {

// The most backups one second may name ("...Z-99999.json").
inline constexpr long kMaxBackupsPerSecond = 99999;

struct BackupName {
    std::string stem;  // "20261215T115000Z"
    long number = 1;   // within that second: 1, then 2, 3... from "-2"
};

// A backup's file name read strictly: "20261215T115000Z.json" or
// "20261215T115000Z-2.json", a real UTC time (month, day, hour, minute and
// second in range, the day in its month) and a number from 2 without
// leading zeros. Anything else is not a backup.
std::optional<BackupName> ParseBackupName(std::string_view name);

// The file name for a stem and number (1: no "-N").
std::string BackupFileName(std::string_view stem, long number);

// "2026-12-15T11:50:00Z" -> "20261215T115000Z"; empty when the time does not
// make a strict backup name.
std::string BackupStem(std::string_view utc);

struct BackupEntry {
    std::string name;
    BackupName parsed;
    std::uint64_t sequence = 0;  // written into each backup; 0 in older ones
};

// Newest first by what was written last: the sequence each backup carries,
// then, among equal ones (older backups have none), the time of the name and
// the number within its second. A clock set back therefore never makes an
// older backup look newer than the one just written.
void SortNewestFirst(std::vector<BackupEntry>& entries);

// The sequence for the next backup: one past the highest in the folder.
std::uint64_t NextSequence(const std::vector<BackupEntry>& entries);

// The names the folder no longer keeps, from entries sorted newest first:
// beyond the newest `keepNewest`, all but the first written of each day the
// names tell. `kept` (the backup just written or named as kept) is never
// among them.
std::vector<std::string> BackupsToPrune(const std::vector<BackupEntry>& newestFirst,
                                        std::size_t keepNewest, std::string_view kept);

}  // namespace korvex::cli
