#include "cli/backups.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "cli/platform_files.h"
#include "cli/safe_write.h"
#include "i18n/translate.h"
#include "shell/serial_text.h"

namespace korvex::cli {

namespace fs = std::filesystem;

namespace {

bool HasSerial(const session::ShifterIdentity& id) {
    return id.serial && *id.serial != 0 && *id.serial != 0xFFFFFFFFu;
}

// "2026-12-15T11:50:00Z" -> "20261215T115000Z": sorts as the time does and
// is a plain file name everywhere.
std::string FileStem(const std::string& utc) {
    std::string stem;
    for (char c : utc) {
        if (c != '-' && c != ':') stem.push_back(c);
    }
    return stem;
}

bool IsBackupName(const std::string& name) {
    // 20261215T115000Z.json, or with "-N" before the extension.
    return name.size() >= 21 && name.compare(name.size() - 5, 5, ".json") == 0 && name[8] == 'T' &&
           name[15] == 'Z';
}

// A backup's name as (time, number within that second).
std::pair<std::string, long> Order(const std::string& name) {
    const std::string stem = name.substr(0, 16);
    long n = 1;
    if (name.size() > 21 && name[16] == '-') n = std::strtol(name.c_str() + 17, nullptr, 10);
    return {stem, n};
}

std::vector<fs::path> BackupFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && IsBackupName(entry.path().filename().string())) {
            files.push_back(entry.path());
        }
    }
    // Newest first: the times sort as text, and within one second the
    // number after the time ("-2", "-3") tells the order.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return Order(a.filename().string()) > Order(b.filename().string());
    });
    return files;
}

std::optional<CalibrationFile> ReadBackup(const fs::path& path) {
    std::string problem;
    const auto text = ReadCalibrationText(path.string(), nullptr, problem);
    if (!text) return std::nullopt;
    auto parsed = ParseCalibrationFile(*text);
    if (auto* file = std::get_if<CalibrationFile>(&parsed)) return *file;
    return std::nullopt;
}

// Beyond the newest kKeepNewest, only the first backup of each day stays.
void Prune(const fs::path& folder) {
    const std::vector<fs::path> files = BackupFiles(folder);
    if (files.size() <= kKeepNewest) return;
    // Oldest first from here, to tell the first of each day.
    std::vector<fs::path> older(files.begin() + kKeepNewest, files.end());
    std::reverse(older.begin(), older.end());
    std::string lastDay;
    for (const fs::path& p : older) {
        const std::string day = p.filename().string().substr(0, 8);
        if (day != lastDay) {
            lastDay = day;
            continue;  // the first of its day
        }
        std::error_code ec;
        fs::remove(p, ec);
    }
}

}  // namespace

fs::path BackupsRoot(const std::string& dataHome) {
    fs::path base;
    if (!dataHome.empty()) {
        base = dataHome;
    } else {
        base = DefaultDataHome();
        if (base.empty()) return {};
    }
    return base / "korvex-tool" / "backups";
}

std::string ShifterFolderName(const session::ShifterIdentity& id) {
    if (HasSerial(id)) return SerialText(*id.serial);
    std::string name = std::string(session::ProductName(id.productId)) + "-";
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
                        const session::ShifterIdentity& id, const std::string& now) {
    BackupResult result;
    if (root.empty()) {
        result.message =
            N_("no folder for backups is known (neither XDG_DATA_HOME nor HOME is set)");
        return result;
    }
    const fs::path folder = root / ShifterFolderName(id);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        result.message =
            i18n::Format(N_("cannot create %s: %s"), folder.string().c_str(), ec.message().c_str());
        return result;
    }
    // The backups hold a serial number: readable by this user alone.
    KeepPrivate(root, true);
    KeepPrivate(folder, true);

    const std::vector<fs::path> files = BackupFiles(folder);
    if (!files.empty()) {
        if (auto newest = ReadBackup(files.front()); newest && newest->values == values.values) {
            result.ok = true;
            result.repeated = true;
            result.path = files.front();
            return result;
        }
    }
    const std::string stem = FileStem(now);
    fs::path path = folder / (stem + ".json");
    for (int n = 2; fs::exists(path, ec) && n < 1000; ++n) {
        path = folder / (stem + "-" + std::to_string(n) + ".json");
    }
    const WriteResult written = WriteFileSafely(path.string(), FormatCalibrationFile(values));
    if (!written.Ok()) {
        result.message =
            i18n::Format(N_("cannot write %s: %s"), path.string().c_str(), written.message.c_str());
        return result;
    }
    KeepPrivate(path, false);
    Prune(folder);
    result.ok = true;
    result.path = path;
    return result;
}

std::vector<Backup> ListBackups(const fs::path& root, const session::ShifterIdentity& id) {
    std::vector<Backup> backups;
    if (root.empty()) return backups;
    for (const fs::path& p : BackupFiles(root / ShifterFolderName(id))) {
        if (auto file = ReadBackup(p)) backups.push_back({p, *file});
    }
    return backups;
}

std::string Differences(const session::StoredSet& from, const session::StoredSet& to) {
    std::string out;
    auto add = [&out](const std::string& name, int a, int b) {
        if (a == b) return;
        if (!out.empty()) out += ", ";
        out += name + " " + std::to_string(a) + " -> " + std::to_string(b);
    };
    for (std::size_t i = 0; i < from.h8.size(); ++i) {
        add("h8." + std::string(session::kH8ValueNames[i]), from.h8[i], to.h8[i]);
    }
    for (std::size_t i = 0; i < from.sequential.size(); ++i) {
        add("sequential." + std::string(session::kSeqValueNames[i]), from.sequential[i],
            to.sequential[i]);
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

}  // namespace korvex::cli
