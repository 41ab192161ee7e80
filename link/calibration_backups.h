#pragma once
// The port through which the window keeps what a shifter holds before it
// overwrites it, and finds it again. The dialog knows no files: the program
// gives it an implementation over the backups folder; headless runs and
// most tests give it none, and then nothing is kept and nothing more is read.
#include <optional>
#include <string>

#include "link/shifter_record.h"

namespace korvex {

struct BackupKept {
    bool ok = false;
    bool repeated = false;  // the newest backup holds these values already
    std::string name;       // short: the backup's file name
    std::string where;      // the whole path
    std::string problem;    // why none could be kept, in plain words
};

struct BackupFound {
    std::string savedAt;  // UTC, "2026-12-15T11:50:00Z"
    std::string where;
    ShifterRecord values;
    std::string refused;  // why these values may not be written, if so
};

// A backup's time as the user reads it: "2026-12-15T11:50:00Z" as
// "2026-12-15 11:50:00 UTC"; any other text as it is.
inline std::string BackupTimeText(const std::string& savedAt) {
    std::string t = savedAt;
    if (t.size() == 20 && t[10] == 'T' && t[19] == 'Z') {
        t[10] = ' ';
        t.pop_back();
        t += " UTC";
    }
    return t;
}

class CalibrationBackups {
public:
    virtual ~CalibrationBackups() = default;
    // Keeps held before it is overwritten; a backup identical to the newest
    // one is not written again.
    virtual BackupKept Keep(const ShifterRecord& held) = 0;
    // The newest backup of held's shifter whose values differ from held's.
    virtual std::optional<BackupFound> Previous(const ShifterRecord& held) = 0;
};

}  // namespace korvex
