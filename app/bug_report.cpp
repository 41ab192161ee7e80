#include "app/bug_report.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "app/bug_report_platform.h"
#include "app/cli_main.h"
#include "app/put_out.h"
#include "cli/safe_write.h"
#include "i18n/shown_text.h"
#include "i18n/translate.h"
#include "platform/same_file.h"
#include "platform/text_escape.h"
#include "platform/utf8_path.h"
#include "recording/recording.h"
#include "recording/recording_tail.h"
#include "recording/report_section.h"

namespace korvex::app {

namespace {

// Diagnostic lines kept for the report, each with the milliseconds since
// the report began.
class CapturedDiagnostics final : public Diagnostics {
public:
    // Nothing is put between two calls, so a line end has to come with the text.
    void OutputDebugString(std::string_view text) override { m_text.append(text); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

constexpr char kReplayHint[] =
    "# korvex-tool --replay with this report's file plays the recording below\n";

// A section's heading after a blank line. Appended, not "\n" + heading: GCC
// 12 sees an overlap that cannot happen in the inlined insert of that form
// (-Wrestrict in optimised builds).
std::string SectionHeading(const std::string& name) {
    std::string heading = "\n";
    heading += recording::RecordingSectionHeading(name);
    return heading;
}

std::string RecordingSection(const std::string& record) {
    if (record.empty()) return {};
    const std::string heading = SectionHeading(record);
    // Said in the section, where the developer looks for the recording.
    if (const std::string why = UnreadableReason(record); !why.empty()) {
        return heading + "# korvex-tool: cannot read the recording (" + why + ")\n";
    }
    // Read from its end: a recording of any size costs a bounded read.
    const recording::RecordingTail tail = recording::ReadRecordingTail(record);
    if (!tail.problem.empty()) return heading + "# korvex-tool: " + tail.problem + "\n";
    const std::string note = tail.note.empty() ? "" : "# korvex-tool: " + tail.note + "\n";
    return heading + note + kReplayHint + recording::LastMinuteOfRecording(tail.text, tail.cut);
}

// What the program kept of its link in memory, when it records into no
// file; by names whoever kept it.
std::string KeptSection(const std::string& kept, const char* by) {
    if (kept.empty()) return {};
    return SectionHeading(std::string("kept in memory by ") + by) + kReplayHint +
           recording::LastMinuteOfRecording(kept);
}

// The file's name in the message about it and why it could not be written;
// the exit status for it.
int NotWritten(const std::string& file, const cli::WriteResult& result) {
    std::fprintf(
        stderr, "korvex-tool: %s: %s\n",
        PrintableText(i18n::Format(i18n::Tr(N_("cannot write the bug report %s")), file.c_str()))
            .c_str(),
        PrintableText(i18n::TranslateShown(result.message)).c_str());
    return result.ExitStatus();
}

}  // namespace

bool AttachesRecordingMadeBefore(const std::string& record) {
    if (record.empty()) return false;
    std::error_code error;
    const std::filesystem::path path = PathFromUtf8(record);
    return std::filesystem::is_regular_file(path, error) &&
           std::filesystem::file_size(path, error) > 0 && !error;
}

int RunBugReport(const cli::CommandLine& cl, LinkRecording& linkRecording, const char* version) {
    const std::string& file = cl.bugReport;
    // "-" is standard output, as for --save.
    const bool toOut = file == "-";
    // A path that can take no file is refused before the shifter is asked.
    if (const cli::WriteResult judged =
            toOut ? cli::WriteResult{} : cli::CheckWriteTarget(file, cl.request.force);
        !judged.Ok()) {
        return NotWritten(file, judged);
    }
    // Without --record, its own links are kept, so that the report replays
    // (the last one, --dump's, with every register it read).
    if (cl.record.empty()) linkRecording.KeepLastMinute();
    std::ostringstream report;
    // The report is read by a developer: the actions it runs speak English.
    std::optional<i18n::EnglishOnly> english;
    english.emplace();
    report << recording::kBugReportTitle << "\n" << ReportHolds(false);
    if (!cl.record.empty()) {
        report << "the last minute of the link recording " << cl.record << ";\n";
    } else {
        report << "what the link exchanged with the shifter for --dump, if one was found;\n";
    }
    report << "and the program's diagnostic lines while it made this report.\n"
              "Read it before you send it.\n";
    report << ReportVersions(version);

    CapturedDiagnostics diag;
    std::vector<std::string> nodes;
    cli::CliRequest request = cl.request;
    request.verbose = true;
    request.action = cli::Action::List;
    std::ostringstream listOut, listErr;
    const int listStatus =
        RunCliActionOn(request, version, linkRecording, listOut, listErr, diag, &nodes);
    report << "\n== --list (exit status " << listStatus << ")\n" << listOut.str() << listErr.str();
    request.action = cli::Action::Dump;
    request.json = true;
    std::ostringstream dumpOut, dumpErr;
    const int dumpStatus = RunCliActionOn(request, version, linkRecording, dumpOut, dumpErr, diag);
    report << "\n== --dump --json (exit status " << dumpStatus << ")\n"
           << dumpOut.str() << dumpErr.str();

    report << ReportDriverSection();
    report << "\n== Shifter nodes\n";
    if (nodes.empty()) report << "no shifter found\n";
    for (const auto& node : nodes) report << ReportNodeState(node);

    report << (cl.record.empty() ? KeptSection(linkRecording.KeptRecording(), "the report")
                                 : RecordingSection(cl.record));
    report << "\n== Diagnostic lines\n" << diag.Text();

    english.reset();
    if (toOut) {
        if (const int status = PutOut(report.str()); status != 0) return status;
        std::fprintf(stderr, "korvex-tool: %s\n",
                     i18n::Tr(N_("the bug report holds the shifter's serial number: read it "
                                 "before you send it")));
        return 0;
    }
    // As the calibration files: through a symbolic link to its target, never
    // over a device or FIFO, the old file whole until the new one is.
    if (const cli::WriteResult written = cli::WriteFileSafely(file, report.str(), cl.request.force);
        !written.Ok()) {
        return NotWritten(file, written);
    }
    std::printf("%s\n",
                PrintableText(i18n::Format(i18n::Tr(N_("Wrote the bug report %s; it holds the "
                                                       "shifter's serial number: read it before "
                                                       "you send it")),
                                           file.c_str()))
                    .c_str());
    return 0;
}

cli::WriteResult WriteWindowBugReport(const std::string& file, const WindowFacts& facts,
                                      const std::string& record, const std::string& replay,
                                      const std::string& kept, const std::string& diagnostics,
                                      const char* version) {
    using Kind = cli::WriteResult::Kind;
    if (SameFile(file, record)) {
        return {Kind::Refused, N_("it is the file the link is being recorded into")};
    }
    if (SameFile(file, replay)) {
        return {Kind::Refused, N_("it is the recording the simulated shifter plays")};
    }
    std::ostringstream report;
    report << recording::kBugReportTitle << ", from the window\n" << ReportHolds(true);
    if (!record.empty()) {
        report << "the last minute of the link recording " << record << ";\n";
    } else if (!kept.empty()) {
        report << "the last minute of what the link exchanged with the shifter;\n";
    }
    report << "and the window's diagnostic lines of the last minute.\n"
              "Read it before you send it.\n";
    report << ReportVersions(version);
    // The window holds the shifter (its lock): --list and --dump would only
    // find it in use, and a second link would switch its mode off. What the
    // window itself read of it goes here instead.
    report << "\n== The window's shifter (--list and --dump are not run: the window holds it)\n";
    if (facts.path.empty()) {
        report << "no shifter found yet\n";
    } else {
        report << "path            " << facts.path << "\n"
               << "linked          " << (facts.linked ? "yes" : "no") << "\n";
        if (facts.linked) {
            char product[16];
            std::snprintf(product, sizeof product, "0x%04X", facts.productId);
            report << "product         " << product << "\n"
                   << "serial          " << facts.serial << "\n";
            if (facts.firmware >= 0) {
                report << "firmware        " << ((facts.firmware >> 8) & 0xFF) << "."
                       << (facts.firmware & 0xFF) << "\n";
            } else {
                report << "firmware        (not read yet)\n";
            }
            report << "mode switch     " << (facts.sequential ? "sequential" : "H8") << "\n";
        }
    }
    if (!facts.games.empty()) report << "\n== What games see\n" << facts.games;
    report << ReportDriverSection();
    report << "\n== Shifter nodes\n";
    if (facts.path.empty()) {
        report << "no shifter found\n";
    } else {
        report << ReportNodeState(facts.path);
    }
    report << (record.empty() ? KeptSection(kept, "the window") : RecordingSection(record));
    report << "\n== Diagnostic lines, the last minute\n" << diagnostics;
    return cli::WriteFileSafely(file, report.str());
}

}  // namespace korvex::app
