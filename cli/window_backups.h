#pragma once
// The window's backups, kept in the same folders and the same calibration
// file format as the terminal's restore keeps them (cli/backups).
#include <functional>
#include <string>

#include "link/calibration_backups.h"

namespace korvex::cli {

class FolderBackups final : public CalibrationBackups {
public:
    // dataHome as for BackupsRoot (empty: $XDG_DATA_HOME, else
    // ~/.local/share); toolVersion goes into each file's "saved_by".
    FolderBackups(std::string dataHome, std::string toolVersion);

    BackupKept Keep(const ShifterRecord& held) override;
    std::optional<BackupFound> Previous(const ShifterRecord& held) override;

    // The UTC time a backup is named by; tests set their own.
    void SetClock(std::function<std::string()> utcNow) { m_utcNow = std::move(utcNow); }

private:
    std::string m_dataHome;
    std::string m_toolVersion;
    std::function<std::string()> m_utcNow;
};

}  // namespace korvex::cli
