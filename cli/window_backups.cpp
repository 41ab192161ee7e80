#include "cli/window_backups.h"

#include "cli/backups.h"
#include "cli/calibration_file.h"
#include "cli/restore_rules.h"
#include "platform/utf8_path.h"

namespace korvex::cli {

namespace {

session::ShifterIdentity IdentityOf(const HeldCalibration& held) {
    session::ShifterIdentity id;
    id.path = held.path;
    id.productId = held.productId;
    id.serial = held.serial;
    id.firmware = held.firmware;
    return id;
}

session::StoredSet ValuesOf(const HeldCalibration& held) {
    session::StoredSet v;
    v.h8 = held.h8;
    v.sequential = held.sequential;
    v.h8Gain = held.h8Gain;
    v.sequentialGain = held.sequentialGain;
    v.analogModeOn = held.analogModeOn;
    return v;
}

HeldCalibration HeldOf(const CalibrationFile& f, const HeldCalibration& shifter) {
    HeldCalibration held = shifter;
    held.h8 = f.values.h8;
    held.sequential = f.values.sequential;
    held.h8Gain = f.values.h8Gain;
    held.sequentialGain = f.values.sequentialGain;
    held.analogModeOn = f.values.analogModeOn;
    return held;
}

}  // namespace

FolderBackups::FolderBackups(std::string dataHome, std::string toolVersion)
    : m_dataHome(std::move(dataHome)),
      m_toolVersion(std::move(toolVersion)),
      m_utcNow(UtcTimestamp) {}

BackupKept FolderBackups::Keep(const HeldCalibration& held) {
    CalibrationFile f;
    f.savedAt = m_utcNow();
    f.savedBy = "korvex-tool " + m_toolVersion;
    f.productId = held.productId;
    f.serial = held.serial.value_or(0);
    f.firmware = held.firmware.value_or(0);
    f.values = ValuesOf(held);
    const BackupResult r = KeepBackup(BackupsRoot(m_dataHome), f, IdentityOf(held), f.savedAt);
    BackupKept kept;
    kept.ok = r.ok;
    kept.repeated = r.repeated;
    kept.name = Utf8FromPath(r.path.filename());
    kept.where = Utf8FromPath(r.path);
    kept.problem = r.message;
    return kept;
}

std::optional<BackupFound> FolderBackups::Previous(const HeldCalibration& held) {
    const session::StoredSet now = ValuesOf(held);
    for (const Backup& b : ListBackups(BackupsRoot(m_dataHome), IdentityOf(held))) {
        if (b.file.values == now) continue;
        // A backup kept for another product is never written to this one.
        if (b.file.productId != held.productId) continue;
        BackupFound found;
        found.savedAt = b.file.savedAt;
        found.where = Utf8FromPath(b.path);
        found.values = HeldOf(b.file, held);
        found.refused = BrokenRestoreRule(b.file);
        return found;
    }
    return std::nullopt;
}

}  // namespace korvex::cli
