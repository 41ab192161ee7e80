/*
 * Keeps copies of a shifter's calibration values as files in a folder of its own, reads them back,
 * and words how two sets of values differ. Writing and listing both find the folder through
 * BackupsRoot and ShifterFolderName and load it with ListFolder, so they agree on which backup is
 * newest. No state is held between calls: the order comes from the sequence number stored in each
 * file, with the time in the name only breaking ties.
 */
#include "cli/backups.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "cli/backup_folder.h"
#include "cli/backup_order.h"
#include "cli/platform_files.h"
#include "i18n/translate.h"
#include "link/serial_text.h"
#include "platform/utf8_path.h"

namespace korvex::cli {

namespace fs = std::filesystem;

namespace {

// 0 and 0xFFFFFFFF count as no serial, so shifters reporting either are told apart by product and
// path instead of sharing one folder.
bool HasSerial(const ShifterRecord& id) {
    return id.serial && *id.serial != 0 && *id.serial != 0xFFFFFFFFu;
}

// A folder's backups, newest first, each with its file when it reads as one.
struct Listed {
    std::vector<BackupEntry> entries;
    // Keyed by file name. An entry whose file could not be read or parsed has no key here, so look
    // names up with find.
    std::map<std::string, CalibrationFile> files;
};

Listed ListFolder(const BackupFolder& folder) {
    Listed listed;
    for (const std::string& name : folder.BackupNames()) {
        // The dereference relies on BackupNames returning only names that ParseBackupName accepts.
        BackupEntry entry{name, *ParseBackupName(name), 0};
        if (const auto text = folder.Read(name)) {
            auto parsed = ParseCalibrationFile(*text);
            if (auto* file = std::get_if<CalibrationFile>(&parsed)) {
                entry.sequence = file->backupSequence;
                listed.files.emplace(name, std::move(*file));
            }
        }
        // An unreadable backup is still listed, with sequence 0: it sorts behind the numbered
        // ones, counts towards the number kept, and can be pruned.
        listed.entries.push_back(std::move(entry));
    }
    SortNewestFirst(listed.entries);
    return listed;
}

}  // namespace

// An empty result means no data folder is known; KeepBackup and ListBackups both test for it.
// BackupFolder::Open treats the last two parts as the program's own, so adding or removing a level
// here changes which folders it checks.
fs::path BackupsRoot(const std::string& dataHome) {
    fs::path base;
    if (!dataHome.empty()) {
        base = PathFromUtf8(dataHome);
    } else {
        base = DefaultDataHome();
        if (base.empty()) return {};
    }
    return base / "korvex-tool" / "backups";
}

// Without a usable serial, each run of characters other than letters, digits, '.' and '_' becomes
// one dash, and dashes at the end are dropped. With a product name of "P", the path "/dev/hidraw3"
// gives "P-dev-hidraw3". No slash from the path survives, so the result stays a single folder
// name.
std::string ShifterFolderName(const ShifterRecord& id) {
    if (HasSerial(id)) return SerialText(*id.serial);
    std::string name = std::string(ProductName(id.productId)) + "-";
    for (char c : id.path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (plain) {
            name.push_back(c);
        } else if (!name.empty() && name.back() != '-') {
            name.push_back('-');
        }
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    return name;
}

BackupResult KeepBackup(const fs::path& root, const CalibrationFile& values,
                        const ShifterRecord& id, const std::string& now) {
    BackupResult result;
    if (root.empty()) {
        result.message = NoDataHomeText();
        return result;
    }
    // Checked before the folder is opened, because opening creates it: a bad time leaves nothing
    // on disk.
    const std::string stem = BackupStem(now);
    if (stem.empty()) {
        result.message = i18n::Format(N_("the time %s names no backup"), now.c_str());
        return result;
    }
    std::string problem;
    std::optional<BackupFolder> folder =
        BackupFolder::Open(root, ShifterFolderName(id), true, problem);
    if (!folder) {
        result.message = problem;
        return result;
    }
    Listed listed = ListFolder(*folder);
    if (!listed.entries.empty()) {
        const std::string& newest = listed.entries.front().name;
        // Only the newest backup is compared, and only its values: saving A, B, then A again makes
        // three files. If the newest could not be read, there is nothing to match and a new one is
        // written.
        if (auto it = listed.files.find(newest);
            it != listed.files.end() && it->second.values == values.values) {
            result.ok = true;
            result.repeated = true;
            result.path = folder->Path() / newest;
            return result;
        }
    }
    CalibrationFile backup = values;
    // Sequences 3 and 7 in the folder give 8, even if 7 is not the latest by date.
    backup.backupSequence = NextSequence(listed.entries);
    const auto name = folder->Create(stem, FormatCalibrationFile(backup), problem);
    if (!name) {
        result.message = problem;
        return result;
    }
    listed.entries.push_back({*name, *ParseBackupName(*name), backup.backupSequence});
    // BackupsToPrune expects newest first, and the entry just appended sits at the end.
    SortNewestFirst(listed.entries);
    for (const std::string& old : BackupsToPrune(listed.entries, kKeepNewest, *name)) {
        folder->Remove(old);
    }
    result.ok = true;
    result.path = folder->Path() / *name;
    return result;
}

// Never creates the folder. An empty list with an empty problem means no backups or no data
// folder; a set problem means the folder was refused or could not be opened.
std::vector<Backup> ListBackups(const fs::path& root, const ShifterRecord& id,
                                std::string* problem) {
    std::vector<Backup> backups;
    if (problem) problem->clear();
    if (root.empty()) return backups;
    std::string why;
    const std::optional<BackupFolder> folder =
        BackupFolder::Open(root, ShifterFolderName(id), false, why);
    if (!folder) {
        if (problem) *problem = why;
        return backups;
    }
    Listed listed = ListFolder(*folder);
    for (const BackupEntry& e : listed.entries) {
        // Walks entries, not the map, to keep newest first; the map is ordered by name. Backups
        // that did not parse are left out.
        if (auto it = listed.files.find(e.name); it != listed.files.end()) {
            backups.push_back({folder->Path() / e.name, std::move(it->second)});
        }
    }
    return backups;
}

// Lists every change in one line, such as "gains.h8 1 -> 2, analog_mode off -> on"; equal sets
// give an empty string. The name tables are indexed in step with the value arrays, so their order
// must match.
std::string Differences(const StoredSet& from, const StoredSet& to) {
    std::string out;
    auto add = [&out](const std::string& name, int a, int b) {
        if (a == b) return;
        if (!out.empty()) out += ", ";
        out += name + " " + std::to_string(a) + " -> " + std::to_string(b);
    };
    for (std::size_t i = 0; i < from.h8.size(); ++i) {
        add("h8." + std::string(kH8ValueNames[i]), from.h8[i], to.h8[i]);
    }
    for (std::size_t i = 0; i < from.sequential.size(); ++i) {
        add("sequential." + std::string(kSeqValueNames[i]), from.sequential[i], to.sequential[i]);
    }
    add("gains.h8", from.h8Gain, to.h8Gain);
    add("gains.sequential", from.sequentialGain, to.sequentialGain);
    if (from.analogModeOn != to.analogModeOn) {
        if (!out.empty()) out += ", ";
        out += std::string("analog_mode ") + (from.analogModeOn ? "on" : "off") + " -> " +
               (to.analogModeOn ? "on" : "off");
    }
    return out;
}

namespace {
std::string Diff(const std::string& name, int expected, int actual) {
    return name + " is " + std::to_string(actual) + ", expected " + std::to_string(expected);
}
}  // namespace

// Words only the first difference, with the expected set passed first: 1 expected and 2 found
// reads "gains.h8 is 2, expected 1".
std::string DifferenceText(const StoredSet& e, const StoredSet& a) {
    const std::optional<StoredDifference> d = FirstDifference(e, a);
    if (!d) return {};
    switch (d->part) {
        case stored::kH8:
            return Diff("h8." + std::string(kH8ValueNames[d->index]), d->expected, d->actual);
        case stored::kSequential:
            return Diff("sequential." + std::string(kSeqValueNames[d->index]), d->expected,
                        d->actual);
        case stored::kH8Gain:
            return Diff("gains.h8", d->expected, d->actual);
        case stored::kSequentialGain:
            return Diff("gains.sequential", d->expected, d->actual);
        // Any part not named above is worded as the analog mode, so a new part needs its own case.
        default:
            return std::string("analog_mode is ") + (d->actual ? "on" : "off") + ", expected " +
                   (d->expected ? "on" : "off");
    }
}

}  // namespace korvex::cli
