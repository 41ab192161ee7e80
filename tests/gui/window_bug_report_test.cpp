// Ctrl+Shift+B in the window, offscreen, with the simulated shifter: the
// file written holds what --bug-report promises, from what the window read
// of its shifter, with the recording's tail while the link is recorded.
#include "app/window_bug_report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/link_recording.h"
#include "link/serial_text.h"
#include "manual_ports/recording_diagnostics.h"
#include "recording/recording.h"
#include "res/dialog_template.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/temp_folder.h"

namespace korvex::qtwin {
namespace {

// One row of the parameter table at the end of the suite. The sequential flag reaches the
// simulated shifter's settings, so it has no effect in a row where shifter is false.
struct ReportCase {
    const char* name;
    bool shifter;     // a shifter is plugged in
    bool sequential;  // its mode switch
    bool record;      // the link is recorded (--record)
};

// GoogleTest finds this overload through the struct's namespace and prints the row's name in
// failure messages instead of its raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// Binary mode keeps the bytes as written. A file that can't be opened yields an empty string, so
// its absence shows up in the caller's comparison, not here.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of the report's section that begins with heading, up to the next.
std::string Section(const std::string& report, const std::string& heading) {
    // The heading is matched as a prefix, so "Link recording" also finds a heading that goes on
    // with a file name. The returned text leaves that heading line out.
    const std::size_t at = report.find("\n== " + heading);
    if (at == std::string::npos) return {};
    const std::size_t body = report.find('\n', at + 1);
    const std::size_t end = report.find("\n== ", body);
    // The newline that opens the next heading is dropped, but the one ending the last line stays.
    // With "\n== A\nx\n\n== B", body is 5 and end is 8, so the result is the two characters "x\n".
    return report.substr(body + 1, end == std::string::npos ? std::string::npos : end - body - 1);
}

class WindowBugReport : public ::testing::TestWithParam<ReportCase> {
protected:
    // The host takes the clock and the kept diagnostics take diag, so both must stay declared
    // before the members built on them; C++ initialises members in declaration order.
    WindowBugReport() : host(clock), kept(diag) {}

    testing::TempFolder folder;
    SteadyClock clock;
    sim::SimulatedHidHost host;
    RecordingDiagnostics diag;
    app::KeptDiagnostics kept;
};

TEST_P(WindowBugReport, HoldsWhatTheWindowReadAndTheLastMinute) {
    const ReportCase& c = GetParam();
    sim::ShifterConfig config;
    config.sequentialMode = c.sequential;
    // Major and minor differ, so swapping them would give 7.3 and fail the firmware check below.
    config.firmwareMajor = 3;
    config.firmwareMinor = 7;
    if (c.shifter) host.Add(std::make_shared<sim::SimulatedShifter>(config, clock));

    // An empty path stands for no --record file. The same string goes to the recording and to the
    // bug report key, so the two agree on the file.
    const std::string record = c.record ? (folder / "link.rec").string() : std::string();
    app::LinkRecording recording;
    std::string error;
    ASSERT_TRUE(recording.SetUp(record, "", error)) << error;
    recording.KeepLastMinute();  // as the program's window does
    // The session talks to the host through the recording's wrapper, which is how link traffic
    // gets into the report's tail. Being declared later, the session is also destroyed before the
    // recording it uses.
    DesktopSession session(recording.Wrap(&host), kept, SessionOptions{}, &clock);
    ShifterWindow& w = session.Window();
    CZentraGearShiftDlg& d = session.Dialog();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    if (c.shifter) {
        // Linked, with the serial number and the firmware read, and some
        // status reports recorded.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // An open link alone isn't enough, since the report is checked for the firmware
                // and serial number too. qWaitFor keeps processing events while it polls, and
                // gives up after 5000 ms.
                return d.LinkOpen() && d.Shifter().FirmwareVersion() >= 0 &&
                       !w.GetText(res::id::kSerialEdit).empty();
            },
            5000));
        // qWait runs the event loop while it waits, where a plain sleep would hold up the
        // session's work on this thread.
        QTest::qWait(200);
    } else {
        QTest::qWait(300);  // a few detection rounds that find nothing
    }

    const std::string file = (folder / "report.txt").string();
    BugReportKey& key = app::AddBugReportKey(session, recording, record, "", kept, "9.8.7");
    key.SetAskFile([&] { return QString::fromStdString(file); });
    // Starts at -1 to tell three outcomes apart: -1 when the key never reported back, 0 for a
    // written file, 1 for a failure.
    int failures = -1;
    key.SetTell([&](const QString&, bool failed) { failures = failed; });
    // The key goes to the Close button, not to the window itself, so the shortcut has to work from
    // a child control. The result is checked with no wait in between, so the report must be
    // finished when keyClick returns.
    QTest::keyClick(w.Control(res::id::kClose), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(failures, 0);
    const std::string report = ReadFile(file);

    // The top says what the file holds, the serial number among it.
    EXPECT_EQ(report.rfind("korvex-tool bug report", 0), 0u) << report;
    const std::string top = report.substr(0, report.find("\n\n"));
    EXPECT_NE(top.find("SERIAL NUMBER"), std::string::npos) << top;
    EXPECT_NE(top.find("Read it before you send it."), std::string::npos) << top;
    // Comparing two booleans checks both directions: the line must name the file when recording,
    // and must be absent otherwise.
    EXPECT_EQ(top.find("link recording " + record) != std::string::npos, c.record) << top;

    const std::string versions = Section(report, "Versions");
    EXPECT_NE(versions.find("korvex-tool 9.8.7\n"), std::string::npos) << versions;
    EXPECT_NE(versions.find(std::string("Qt ") + qVersion() + "\n"), std::string::npos) << versions;
    EXPECT_NE(versions.find("\nhidapi "), std::string::npos) << versions;
    EXPECT_NE(versions.find("\nkernel Linux "), std::string::npos) << versions;
    EXPECT_NE(Section(report, "Desktop session").find("XDG_SESSION_TYPE "), std::string::npos);

    const std::string shifter = Section(report, "The window's shifter");
    const std::string nodes = Section(report, "Shifter nodes");
    if (c.shifter) {
        // Labels in this section are padded to 16 characters, so a changed column width breaks
        // these checks as well as a changed value.
        EXPECT_NE(shifter.find("path            sim:shifter0\n"), std::string::npos) << shifter;
        EXPECT_NE(shifter.find("linked          yes\n"), std::string::npos) << shifter;
        EXPECT_NE(shifter.find("product         0xC17B\n"), std::string::npos) << shifter;
        EXPECT_NE(shifter.find("serial          " + SerialText(config.serial) + "\n"),
                  std::string::npos)
            << shifter;
        EXPECT_NE(shifter.find("firmware        3.7\n"), std::string::npos) << shifter;
        EXPECT_NE(shifter.find(std::string("mode switch     ") +
                               (c.sequential ? "sequential" : "H8") + "\n"),
                  std::string::npos)
            << shifter;
        // Compared whole, unlike the section above, so an extra line here fails the test.
        EXPECT_EQ(nodes, "sim:shifter0: simulated, no device node\n");
    } else {
        EXPECT_EQ(shifter, "no shifter found yet\n");
        EXPECT_EQ(nodes, "no shifter found\n");
    }
    EXPECT_FALSE(Section(report, "udev rule").empty());

    // The recording's tail: the link's header and its reports, of the
    // --record file or else of what the window kept in memory; the report
    // replays as it is.
    const std::string tail = Section(report, "Link recording");
    if (c.shifter || c.record) {
        const std::string name = c.record ? record : "kept in memory by the window";
        // Searched in the full report because Section cuts off the heading line that carries the
        // name.
        EXPECT_NE(report.find("\n== Link recording " + name + ", its last minute\n"),
                  std::string::npos)
            << report;
        EXPECT_NE(tail.find("\nN: "), std::string::npos) << tail;
        EXPECT_NE(tail.find("\nI: "), std::string::npos) << tail;
        recording::Recording replayed;
        // The loader gets the complete report file, not the extracted tail, so it must cope with
        // the other sections around the recording.
        ASSERT_TRUE(recording::LoadRecording(file, replayed, error)) << error;
        ASSERT_EQ(replayed.links.size(), 1u);
        EXPECT_EQ(replayed.links[0].identity.productId, 0xC17B);
        // Counts the reports not marked as output; at least one is expected exactly when a shifter
        // is plugged in.
        EXPECT_EQ(std::count_if(replayed.links[0].reports.begin(), replayed.links[0].reports.end(),
                                [](const auto& r) { return !r.output; }) > 0,
                  c.shifter)
            << tail;
    } else {
        // Section returns an empty string for a missing heading, which is the expected outcome
        // here.
        EXPECT_TRUE(tail.empty()) << tail;
    }

    // The diagnostic lines come last; the link's start is among them.
    const std::size_t lines = report.find("\n== Diagnostic lines, the last minute\n");
    ASSERT_NE(lines, std::string::npos);
    // Starting one past the match keeps the search from finding this same heading again.
    EXPECT_EQ(report.find("\n== ", lines + 1), std::string::npos);
    const std::string said = report.substr(lines);
    EXPECT_EQ(said.find("Set m_wBootPID...\n") != std::string::npos, c.shifter) << said;
    ASSERT_FALSE(diag.Lines().empty());
    // The waits above add up to seconds, so even the first line recorded still falls within the
    // last minute.
    EXPECT_NE(said.find(diag.Lines().front()), std::string::npos) << said;
}

// The last argument turns each row's name into part of the test's name, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Windows, WindowBugReport,
                         ::testing::Values(ReportCase{"H8", true, false, false},
                                           ReportCase{"SequentialRecorded", true, true, true},
                                           ReportCase{"NoShifter", false, false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The window's report never replaces the recording it reports on, nor the
// one its simulated shifter plays, under whatever name the user picks; any
// other failure says why.
TEST(WindowBugReportFile, NeverReplacesARecordingAndSaysWhyNot) {
    namespace fs = std::filesystem;
    const testing::TempFolder folder;
    const fs::path record = folder / "link.rec";
    const fs::path replay = folder / "played.rec";
    // Each temporary stream closes at the end of its statement, so the contents are on disk before
    // the cases run. The first lines differ (06 and 05), so one file copied over the other would
    // be noticed.
    std::ofstream(record) << "R: 1 06\nI: 3 3a5e c17b\n";
    std::ofstream(replay) << "R: 1 05\nI: 3 3a5e c17b\n";
    fs::create_directory(folder / "sub");
    // Writing through this link would overwrite played.rec, although the path itself looks like an
    // ordinary report file.
    fs::create_symlink(replay, folder / "sub" / "report.txt");
    struct Case {
        fs::path file;
        cli::WriteResult::Kind kind;
        const char* why;
    };
    using Kind = cli::WriteResult::Kind;
    // The first two rows reach a recording by another spelling and by a link, so comparing path
    // strings wouldn't catch them. The third names a folder that doesn't exist. In the last, the
    // empty text is found in any message, so just the kind is tested.
    const Case cases[] = {
        {folder / "sub" / ".." / "link.rec", Kind::Refused, "being recorded into"},
        {folder / "sub" / "report.txt", Kind::Refused, "the simulated shifter plays"},
        {folder / "none" / "report.txt", Kind::Failed, "none"},
        {folder / "report.txt", Kind::Written, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const auto written = app::WriteWindowBugReport(
            c.file.string(), app::WindowFacts{}, record.string(), replay.string(), "", "", "1");
        EXPECT_EQ(written.kind, c.kind);
        EXPECT_NE(written.message.find(c.why), std::string::npos) << written.message;
    }
    // Checked after all the cases, so a write that was reported as refused but still touched a
    // recording fails here.
    EXPECT_EQ(ReadFile(record.string()), "R: 1 06\nI: 3 3a5e c17b\n");
    EXPECT_EQ(ReadFile(replay.string()), "R: 1 05\nI: 3 3a5e c17b\n");
    EXPECT_NE(ReadFile((folder / "report.txt").string()).find("korvex-tool bug report"),
              std::string::npos);
}

}  // namespace
}  // namespace korvex::qtwin
