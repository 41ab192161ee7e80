/*
 * Keeps the shifter's values as backup files and picks an earlier one to go back to, both under
 * the root that BackupsRoot gives for the same data home.
 */
#include "cli/window_backups.h"

#include "cli/backups.h"
#include "cli/calibration_file.h"
#include "cli/restore_rules.h"
#include "platform/utf8_path.h"

namespace korvex::cli {

FolderBackups::FolderBackups(std::string dataHome, std::string toolVersion)
    : m_dataHome(std::move(dataHome)),
      m_toolVersion(std::move(toolVersion)),
      m_utcNow(UtcTimestamp) {}

BackupKept FolderBackups::Keep(const ShifterRecord& held) {
    // The clock is read once: f.savedAt is passed on below, so the file and KeepBackup get the
    // same time.
    const CalibrationFile f = FileOf(held, m_utcNow(), "korvex-tool " + m_toolVersion);
    const BackupResult r = KeepBackup(BackupsRoot(m_dataHome), f, held, f.savedAt);
    BackupKept kept;
    kept.ok = r.ok;
    kept.repeated = r.repeated;
    kept.name = Utf8FromPath(r.path.filename());
    kept.where = Utf8FromPath(r.path);
    kept.problem = r.message;
    return kept;
}

std::optional<BackupFound> FolderBackups::Previous(const ShifterRecord& held) {
    for (const Backup& b : ListBackups(BackupsRoot(m_dataHome), held)) {
        // Values equal to the held ones would change nothing when restored.
        if (held.SameValues(b.file.values)) continue;
        // A backup kept for another product is never written to this one.
        if (b.file.productId != held.productId) continue;
        BackupFound found;
        found.savedAt = b.file.savedAt;
        found.where = Utf8FromPath(b.path);
        found.values = RecordOf(b.file);
        // A broken rule is reported in refused; the search still ends at this backup.
        found.refused = BrokenRestoreRule(b.file);
        return found;
    }
    return std::nullopt;
}

}  // namespace korvex::cli
