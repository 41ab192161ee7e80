#include "cli/actions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/action_support.h"
#include "cli/backups.h"
#include "cli/calibration_file.h"
#include "cli/games_see.h"
#include "cli/restore_rules.h"
#include "cli/safe_write.h"
#include "i18n/shown_text.h"
#include "i18n/translate.h"
#include "link/gain_table.h"
#include "link/link_limits.h"
#include "link/serial_text.h"
#include "link/shifter_record.h"
#include "platform/text_escape.h"
#include "platform/utf8_path.h"
#include "session/link_session.h"

namespace korvex::cli {

using i18n::Format;
using i18n::Tr;

// The link's own reasons come in English (they are diagnostic lines too):
// they are translated here, as the window translates what it shows.
int Problem(CliContext& c, int status, const std::string& message) {
    // Paths and names from the command line, files and devices: their
    // control characters never reach the terminal as such.
    c.err << "korvex-tool: " << PrintableText(i18n::TranslateShown(message)) << "\n";
    return status;
}

// The shifter an action works on: the --device one, else the only one.
std::optional<std::string> ChooseShifter(CliContext& c, const CliRequest& r, int& status) {
    // status is written only on the paths that return nullopt; when a path is found, the caller's
    // value stays as it was.
    const auto found = session::FindShifters(c.host);
    if (!r.device.empty()) {
        for (const auto& d : found) {
            // Paths are compared as text: another name for the same device, such as a symbolic
            // link, does not match.
            if (d.path == r.device) return d.path;
        }
        status =
            Problem(c, kFailed,
                    Format(Tr(N_("no shifter at %s (korvex-tool --list shows the attached ones)")),
                           r.device.c_str()));
        return std::nullopt;
    }
    if (found.empty()) {
        status = Problem(c, kFailed, Tr(N_("no shifter found")));
        return std::nullopt;
    }
    // One shifter needs no --device, but with two or more nothing is picked, because a restore
    // could then overwrite the wrong one. The message joins the paths with commas so that one can
    // be copied into --device.
    if (found.size() > 1) {
        std::string paths;
        for (const auto& d : found) paths += (paths.empty() ? "" : ", ") + d.path;
        status = Problem(
            c, kRefused,
            Format(Tr(N_("several shifters are attached (%s); pick one with --device PATH")),
                   paths.c_str()));
        return std::nullopt;
    }
    return found.front().path;
}

namespace {

using session::LinkSession;

std::string GainText(const ShifterRecord& id, int code) {
    if (id.Product().gainCodes == GainCodes::Plain) return std::to_string(code);
    const int row = GainRowOfCode(code);
    if (row < 0) return std::to_string(code) + " (not a known gain code)";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d (%.1f %%)", code, kGainTable[row].percent);
    return buf;
}

std::string ProductText(std::uint16_t productId) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s (0x%04X)", std::string(ProductName(productId)).c_str(),
                  productId);
    return buf;
}

// The columns a text takes on a terminal: one a character (UTF-8 lead
// bytes), so that translated headings line up.
std::size_t ShownWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// text, then spaces to width columns (at least one).
std::string Padded(const std::string& text, std::size_t width) {
    const std::size_t shown = ShownWidth(text);
    return text + std::string(shown < width ? width - shown : 1, ' ');
}

// The headings and the identity's labels are in the user's language; the
// values' names are the calibration file's fields and stay as they are.
void PrintDump(std::ostream& out, const ShifterRecord& v, bool sequentialMode) {
    const ShifterRecord& id = v;
    auto row = [&out](const std::string& name, const std::string& value) {
        out << "  " << Padded(name, 16) << value << "\n";
    };
    out << Tr(N_("Shifter")) << "\n";
    row(Tr(N_("path")), id.path);
    row(Tr(N_("product")), ProductText(id.productId));
    row(Tr(N_("serial")), id.SerialText());
    row(Tr(N_("firmware")), id.firmware ? FirmwareText(*id.firmware) : "(not read)");
    row(Tr(N_("mode switch")), sequentialMode ? "sequential" : "H8");
    out << Tr(N_("H8 calibration (device order)")) << "\n";
    for (std::size_t i = 0; i < v.h8.size(); ++i) {
        row(std::string(kH8ValueNames[i]), std::to_string(v.h8[i]));
    }
    out << Tr(N_("Sequential boundaries")) << "\n";
    for (std::size_t i = 0; i < v.sequential.size(); ++i) {
        row(std::string(kSeqValueNames[i]), std::to_string(v.sequential[i]));
    }
    out << Tr(N_("Stored gains")) << "\n";
    row("h8", GainText(id, v.h8Gain));
    row("sequential", GainText(id, v.sequentialGain));
    out << Tr(N_("Analog mode")) << "\n";
    row("analog_mode", v.analogModeOn ? "on" : "off");
}

// The chosen shifter read whole (who it is and what it holds), its link
// closed again, with where its mode switch stood; nullopt, with the action's
// status said, when there is none or it cannot be read.
std::optional<ShifterRecord> ReadChosenShifter(const CliRequest& r, CliContext& c, int& status,
                                               bool* sequentialMode = nullptr) {
    const auto path = ChooseShifter(c, r, status);
    if (!path) return std::nullopt;
    LinkSession s(c.host, c.clock, c.diag, c.replyTimeoutMs);
    StoredSet values;
    if (!s.Open(*path) || !s.ReadIdentity() || !s.TakeOver() || !s.ReadStored(values)) {
        status = Problem(c, kFailed, s.Error());
        return std::nullopt;
    }
    if (sequentialMode) *sequentialMode = s.SequentialMode();
    s.Close();
    return s.Record();
}

int RunList(const CliRequest& r, CliContext& c) {
    auto found = session::FindShifters(c.host);
    if (!r.device.empty()) std::erase_if(found, [&](const auto& d) { return d.path != r.device; });
    if (found.empty()) {
        return Problem(c, kFailed,
                       r.device.empty() ? std::string(Tr(N_("no shifter found")))
                                        : Format(Tr(N_("no shifter at %s")), r.device.c_str()));
    }
    std::vector<std::array<std::string, 5>> rows{{Tr(N_("PATH")), Tr(N_("PRODUCT")),
                                                  Tr(N_("SERIAL")), Tr(N_("FIRMWARE")),
                                                  Tr(N_("ACCESS"))}};
    bool advise = false;
    for (const auto& d : found) {
        // Identity only: listing neither switches the mode nor touches the
        // gain, so a window linked to the same shifter goes on undisturbed.
        LinkSession s(c.host, c.clock, c.diag, c.replyTimeoutMs);
        if (!s.Open(d.path)) {
            const bool denied = s.PermissionDenied();
            advise = advise || denied;
            rows.push_back(
                {d.path, "-", "-", "-",
                 denied ? std::string(Tr(N_("no: install the udev rule (see below)")))
                        : Format(Tr(N_("no: %s")), i18n::TranslateShown(s.Error()).c_str())});
            continue;
        }
        const bool identified = s.ReadIdentity();
        const ShifterRecord& id = s.Record();
        rows.push_back(
            {d.path, ProductText(id.productId), identified ? id.SerialText() : "-",
             identified && id.firmware ? FirmwareText(*id.firmware) : "-",
             identified ? std::string(Tr(N_("yes")))
                        : Format(Tr(N_("yes, but %s")), i18n::TranslateShown(s.Error()).c_str())});
        s.Close();
    }
    std::array<std::size_t, 5> width{};
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            width[i] = std::max(width[i], ShownWidth(row[i]));
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += i + 1 < row.size() ? Padded(row[i], width[i] + 2) : row[i];
        }
        c.out << PrintableText(line) << "\n";
    }
    if (advise) c.out << "\n" << Tr(link_limits::kPermissionAdvice) << "\n";
    return kDone;
}

int RunDump(const CliRequest& r, CliContext& c) {
    int status = kDone;
    bool sequentialMode = false;
    const auto read = ReadChosenShifter(r, c, status, &sequentialMode);
    if (!read) return status;
    if (r.json) {
        c.out << FormatDumpJson(*read, sequentialMode);
    } else {
        PrintDump(c.out, *read, sequentialMode);
    }
    return kDone;
}

std::string UtcNow(const CliContext& c) { return c.utcNow ? c.utcNow() : UtcTimestamp(); }

// The calibration file of what a shifter holds now.
CalibrationFile FileNow(const CliContext& c, const ShifterRecord& shifter) {
    return FileOf(shifter, UtcNow(c), "korvex-tool " + c.toolVersion);
}

int RunSave(const CliRequest& r, CliContext& c) {
    // A path that can take no file is refused before the shifter is asked.
    const bool toOut = r.file == "-";
    if (!toOut) {
        if (const WriteResult judged = CheckWriteTarget(r.file, r.force); !judged.Ok()) {
            return Problem(c, judged.ExitStatus(),
                           Format(Tr(N_("%s; nothing was written")),
                                  i18n::TranslateShown(judged.message).c_str()));
        }
    }
    int status = kDone;
    const auto read = ReadChosenShifter(r, c, status);
    if (!read) return status;
    const ShifterRecord& id = *read;
    const std::string text = FormatCalibrationFile(FileNow(c, id));
    // Standard output is checked by the caller, as every action's output.
    if (toOut) {
        c.out << text;
        return kDone;
    }
    const WriteResult written = WriteFileSafely(r.file, text, r.force);
    if (!written.Ok()) {
        return Problem(c, written.ExitStatus(),
                       Format(Tr(N_("cannot save to %s: %s")), r.file.c_str(),
                              i18n::TranslateShown(written.message).c_str()));
    }
    c.out << PrintableText(Format(Tr(N_("Saved the calibration of the shifter %s at %s to %s\n")),
                                  id.SerialText().c_str(), id.path.c_str(), r.file.c_str()));
    return kDone;
}

// What a restore that ended early left in the shifter. A signal: the link
// was closed, sending every group queued whole (groupsWhole). An unplug: the
// groups the device took whole, and whether one more was begun; the backup
// of what it held before is named once something may have changed.
std::string RestoreEndedText(bool unplugged, int groupsWhole, bool oneMoreBegun,
                             const std::string& path, const std::string& backup) {
    if (!unplugged) {
        // TRANSLATORS: what the shifter holds, then what became of the link.
        const char* closed = N_("%s; the link was closed (stored gain back, mode off)");
        const char* held =
            groupsWhole <= 0
                ? N_("interrupted before anything was written: the shifter is unchanged")
            : groupsWhole == 1
                ? N_("interrupted: the shifter now holds the file's H8 values, H8 gain and analog "
                     "mode, but still its old sequential boundaries and sequential gain")
                : N_("interrupted after every value was written, before they were read back");
        return Format(Tr(closed), Tr(held));
    }
    const char* held = nullptr;
    if (groupsWhole <= 0) {
        held = !oneMoreBegun
                   ? N_("the shifter at %s was unplugged before anything was written: it is "
                        "unchanged")
                   : N_("the shifter at %s was unplugged while the file's H8 values, H8 gain and "
                        "analog mode were being written: it may hold some of them, and still "
                        "holds its old sequential boundaries and sequential gain");
    } else if (groupsWhole == 1) {
        held = !oneMoreBegun
                   ? N_("the shifter at %s was unplugged: it now holds the file's H8 values, H8 "
                        "gain and analog mode, but still its old sequential boundaries and "
                        "sequential gain")
                   : N_("the shifter at %s was unplugged while the file's sequential boundaries "
                        "and sequential gain were being written: it holds the file's H8 values, "
                        "H8 gain and analog mode, and may hold some of its sequential values");
    } else {
        held =
            N_("the shifter at %s was unplugged after every value was written, before they "
               "were read back");
    }
    std::string text = Format(Tr(held), path.c_str());
    if (groupsWhole > 0 || oneMoreBegun) {
        // TRANSLATORS: what the shifter holds, then the backup's file.
        text = Format(Tr(N_("%s; what it held before the restore is kept in %s")), text.c_str(),
                      backup.c_str());
    }
    return text;
}

int RunRestore(const CliRequest& r, CliContext& c) {
    // "previous" is the shifter's newest backup, known once the shifter is;
    // a file of that name is "./previous".
    const bool previous = r.file == "previous";
    std::string name = r.file == "-" ? std::string(Tr(N_("standard input"))) : r.file;
    // TRANSLATORS: the file, then why it is refused.
    const auto refused = [&c, &name](const char* format, const std::string& why) {
        return Problem(c, kRefused, Format(Tr(format), name.c_str(), why.c_str()));
    };
    CalibrationFile f;
    if (!previous) {
        // The whole file is judged before any shifter is touched.
        std::string problem;
        const auto text = ReadCalibrationText(r.file, c.in, problem);
        if (!text) return refused(N_("%s %s; nothing was written"), problem);
        std::vector<std::string> unknown;
        auto parsed = ParseCalibrationFile(*text, &unknown);
        if (auto* why = std::get_if<std::string>(&parsed)) {
            return refused(N_("%s, %s; nothing was written"), *why);
        }
        f = std::get<CalibrationFile>(parsed);
        // An unknown field is not read; said, so that a typo does not pass
        // for a value that went to the shifter.
        if (!unknown.empty() && r.strict) {
            return refused(N_("%s, %s; nothing was written (--strict)"), unknown.front());
        }
        for (const std::string& field : unknown) {
            c.err << "korvex-tool: "
                  << Format(Tr(N_("warning: %s, %s, not read")), name.c_str(), field.c_str())
                  << "\n";
        }
        // Values the window would never store are refused, --force or not.
        if (const std::string rule = BrokenRestoreRule(f); !rule.empty()) {
            return refused(N_("%s: %s; nothing was written"), rule);
        }
    }

    int status = kDone;
    const auto path = ChooseShifter(c, r, status);
    if (!path) return status;
    LinkSession s(c.host, c.clock, c.diag, c.replyTimeoutMs);
    // A signal or an unplug says what the shifter holds; Close first, as
    // it sends what of a queued group is still waiting, commit included, so
    // what is said holds.
    std::string backup;
    const auto ended = [&c, &s, &backup, &path] {
        if (!s.Interrupted() && !s.Lost()) return Problem(c, kFailed, s.Error());
        const int queued = s.StoreGroupsQueued();
        s.Close();
        if (s.Lost()) {
            const int whole = s.StoreGroupsConfirmed();
            return Problem(c, kFailed,
                           RestoreEndedText(true, whole, queued > whole, *path, backup));
        }
        return Problem(c, kFailed, RestoreEndedText(false, queued, false, *path, backup));
    };
    if (!s.Open(*path) || !s.ReadIdentity()) return ended();
    const ShifterRecord& id = s.Record();
    const auto root = BackupsRoot(c.dataHome);
    if (previous) {
        std::string problem;
        const auto backups = ListBackups(root, id, &problem);
        if (!problem.empty()) {
            return Problem(c, kFailed,
                           Format(Tr(N_("cannot read the backups (%s); nothing was written")),
                                  i18n::TranslateShown(problem).c_str()));
        }
        if (backups.empty()) {
            return Problem(c, kRefused,
                           Format(Tr(N_("no backup of the shifter %s in %s; nothing was written")),
                                  id.SerialText().c_str(),
                                  Utf8FromPath(root / ShifterFolderName(id)).c_str()));
        }
        name = Utf8FromPath(backups.front().path);
        f = backups.front().file;
        if (const std::string rule = BrokenRestoreRule(f); !rule.empty()) {
            return refused(N_("%s: %s; nothing was written"), rule);
        }
    }
    if (id.productId != f.productId) {
        // TRANSLATORS: the file, its product's name, the shifter's path, its product's name.
        return Problem(c, kRefused,
                       Format(Tr(N_("%s holds a calibration of the %s product, but the shifter at "
                                    "%s is the %s product; nothing was written")),
                              name.c_str(), std::string(ProductName(f.productId)).c_str(),
                              id.path.c_str(), std::string(ProductName(id.productId)).c_str()));
    }
    const std::uint32_t serial = id.serial.value_or(0);
    if (serial != f.serial) {
        c.err << "korvex-tool: "
              << PrintableText(
                     Format(Tr(N_("warning: %s was saved from the shifter %s, this one is %s")),
                            name.c_str(), SerialDisplay(f.serial).c_str(), id.SerialText().c_str()))
              << "\n";
        if (!r.force) {
            return Problem(
                c, kRefused,
                Tr(N_("nothing was written; add --force to restore it to this shifter anyway")));
        }
    }
    // What the shifter holds now is kept before anything overwrites it; a
    // backup that cannot be written stops the restore.
    StoredSet now;
    if (!s.TakeOver() || !s.ReadStored(now)) return ended();
    const CalibrationFile held = FileNow(c, id);
    const BackupResult kept = KeepBackup(root, held, id, held.savedAt);
    if (!kept.ok) {
        return Problem(c, kFailed,
                       Format(Tr(N_("cannot keep a backup of what the shifter holds now (%s); "
                                    "nothing was written")),
                              i18n::TranslateShown(kept.message).c_str()));
    }
    c.out << PrintableText(
        Format(kept.repeated ? Tr(N_("The shifter's values before the restore are kept in "
                                     "%s (unchanged since that backup)\n"))
                             : Tr(N_("The shifter's values before the restore are kept in %s\n")),
               Utf8FromPath(kept.path).c_str()));
    backup = Utf8FromPath(kept.path);
    StoredSet readBack;
    if (!s.WriteStored(f.values) || !s.ReadStored(readBack)) return ended();
    s.Close();
    const std::string difference = DifferenceText(f.values, readBack);
    if (!difference.empty()) {
        return Problem(
            c, kFailed,
            Format(Tr(N_("the shifter does not hold what was written: %s")), difference.c_str()));
    }
    c.out << PrintableText(
        Format(Tr(N_("Restored %s to the shifter %s at %s; every value read back matches\n")),
               name.c_str(), id.SerialText().c_str(), id.path.c_str()));
    return kDone;
}

// Lists the shifter's backups, newest first, with what each would change in
// the shifter's values now.
int RunBackups(const CliRequest& r, CliContext& c) {
    int status = kDone;
    const auto read = ReadChosenShifter(r, c, status);
    if (!read) return status;
    const ShifterRecord& id = *read;
    const StoredSet& now = id;
    const auto root = BackupsRoot(c.dataHome);
    std::string problem;
    const auto backups = ListBackups(root, id, &problem);
    const std::string folder = Utf8FromPath(root / ShifterFolderName(id));
    if (!problem.empty()) {
        return Problem(
            c, kFailed,
            Format(Tr(N_("cannot read the backups (%s)")), i18n::TranslateShown(problem).c_str()));
    }
    if (backups.empty()) {
        c.out << PrintableText(Format(Tr(N_("No backup of the shifter %s in %s\n")),
                                      id.SerialText().c_str(), folder.c_str()));
        return kDone;
    }
    c.out << PrintableText(
        Format(Tr(N_("Backups of the shifter %s in %s, newest first (korvex-tool --restore "
                     "previous takes the first):\n")),
               id.SerialText().c_str(), folder.c_str()));
    for (const Backup& b : backups) {
        const std::string changes = Differences(now, b.file.values);
        // The name and the time as the folder and the file hold them.
        c.out << "  " << PrintableText(Utf8FromPath(b.path.filename())) << "  "
              << PrintableText(b.file.savedAt) << "  "
              << (changes.empty() ? std::string(Tr(N_("the same as the shifter now")))
                                  : Format(Tr(N_("would change %s")), changes.c_str()))
              << "\n";
    }
    return kDone;
}

}  // namespace

int RunCliRequest(const CliRequest& request, CliContext& context) {
    if (!request.error.empty()) {
        context.err << "korvex-tool: " << PrintableText(request.error) << "\n"
                    << Tr(kOptionsHint) << "\n";
        return kRefused;
    }
    int status = kRefused;
    switch (request.action) {
        case Action::List:
            status = RunList(request, context);
            break;
        case Action::Dump:
            status = RunDump(request, context);
            break;
        case Action::Save:
            status = RunSave(request, context);
            break;
        case Action::Restore:
            status = RunRestore(request, context);
            break;
        case Action::Backups:
            status = RunBackups(request, context);
            break;
        case Action::GamesSee:
            status = RunGamesSee(request, context);
            break;
        case Action::None:
            break;
    }
    // What was printed must have arrived: a full disk or a closed pipe
    // behind standard output is a failure, not a silent success.
    errno = 0;
    context.out.flush();
    if (!context.out) {
        const int error = errno;
        context.err << "korvex-tool: "
                    << (error ? Format(Tr(N_("cannot write to standard output: %s")),
                                       std::strerror(error))
                              : std::string(Tr(N_("cannot write to standard output"))))
                    << "\n";
        return kFailed;
    }
    return status;
}

}  // namespace korvex::cli
