// The link recording a bug report carries: the last minute of the recording
// as a recording of its own, and a report read back as the recording it
// holds, its lines numbered as in the report.
#include "recording/report_section.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "recording/recording.h"
#include "recording/recording_tail.h"
#include "support/ends_within.h"
#include "support/temp_folder.h"
#include "tests/recording/hid_recorder_grammar.h"
#include "tests/recording/sample_identity.h"

namespace korvex::recording {
namespace {

constexpr std::uint64_t kSecond = 1000000;

// The sample device, its descriptor's last byte telling one link from another.
DeviceIdentity Identity(std::uint8_t descriptorByte) {
    DeviceIdentity id = testing::SampleIdentity();
    id.descriptor.back() = descriptorByte;
    return id;
}

struct Line {
    std::uint64_t micros;
    bool output;
    std::uint8_t tag;  // a byte of the report's own, to follow it through
};

std::string Link(int number, const std::vector<Line>& lines, std::uint8_t descriptorByte = 1) {
    std::string text = FormatLinkHeader(Identity(descriptorByte), number);
    for (const Line& l : lines) {
        const std::uint8_t bytes[] = {0x01, l.tag, 0x80};
        text += FormatReport(l.micros, l.output, bytes, sizeof bytes);
    }
    return text;
}

Recording Parsed(const std::string& text) {
    Recording r;
    RecordingError error;
    EXPECT_TRUE(ParseRecording(text, r, error)) << error.line << ": " << error.message << "\n"
                                                << text;
    return r;
}

TEST(LastMinuteOfRecording, IsARecordingOfItsOwnThatPlaysFromTheLinksOpening) {
    struct Kept {
        std::uint64_t micros;
        bool output;
        std::uint8_t tag;
    };
    struct Case {
        const char* what;
        std::string recording;
        std::uint8_t descriptorByte;  // of the link kept
        std::vector<Kept> kept;
        const char* cutAt;  // the cut's comment, or null for a link kept as recorded
    };
    const std::vector<Case> cases = {
        {"a link within the minute is kept as recorded",
         Link(1, {{161, true, 1}, {8000, false, 2}, {59 * kSecond, false, 3}}),
         1,
         {{161, true, 1}, {8000, false, 2}, {59 * kSecond, false, 3}},
         nullptr},
        {"a longer link is counted from the cut, its spacing kept",
         Link(1, {{0, true, 1},
                  {10 * kSecond, false, 2},
                  {65 * kSecond - 1, false, 3},
                  {65 * kSecond, true, 4},
                  {70 * kSecond + 500000, false, 5},
                  {125 * kSecond, false, 6}}),
         1,
         {{0, true, 4}, {5 * kSecond + 500000, false, 5}, {60 * kSecond, false, 6}},
         "000065.000000"},
        {"only the last link",
         Link(1, {{0, false, 1}}) + Link(2, {{4000, false, 2}}, 9),
         9,
         {{4000, false, 2}},
         nullptr},
        {"a recording cut short by a crash keeps its whole lines",
         Link(1, {{0, false, 1}, {8000, false, 2}}) + "E: 000000.016000 3 01",
         1,
         {{0, false, 1}, {8000, false, 2}},
         nullptr},
        {"a link whose identity comes after its first report",
         "# path /dev/hidraw4\nR: 8 06 00 ff 09 01 a1 01 01\nE: 000000.000000 3 01 01 80\nN: "
         "Korvex Shifter\n"
         "I: 3 3a5e c17b\nE: 000000.008000 3 01 02 80\n",
         1,
         {{0, false, 1}, {8000, false, 2}},
         nullptr},
        {"a link without reports keeps its header",
         Link(1, {{0, false, 1}}) + Link(2, {}, 7),
         7,
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tail = LastMinuteOfRecording(c.recording);
        // hid-replay and hid-decode read it, and so does the program.
        EXPECT_EQ(testing::HidRecorderFileFault(tail), "") << tail;
        const Recording r = Parsed(tail);
        ASSERT_EQ(r.links.size(), 1u) << tail;
        EXPECT_EQ(r.links[0].identity.descriptor, Identity(c.descriptorByte).descriptor);
        EXPECT_EQ(r.links[0].identity.path, "/dev/hidraw4");
        EXPECT_EQ(r.links[0].identity.productId, 0xC17B);
        ASSERT_EQ(r.links[0].reports.size(), c.kept.size()) << tail;
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(r.links[0].reports[i].micros, c.kept[i].micros);
            EXPECT_EQ(r.links[0].reports[i].output, c.kept[i].output);
            EXPECT_EQ(r.links[0].reports[i].bytes,
                      (std::vector<std::uint8_t>{0x01, c.kept[i].tag, 0x80}));
        }
        const bool cut = tail.find("the reports before are left out") != std::string::npos;
        EXPECT_EQ(cut, c.cutAt != nullptr) << tail;
        if (c.cutAt) {
            EXPECT_NE(tail.find(c.cutAt), std::string::npos) << tail;
        }
        EXPECT_EQ(tail.find("no report in this link") != std::string::npos, c.kept.empty()) << tail;
    }
    // What is no recording goes in as it is, for the developer to read.
    EXPECT_EQ(LastMinuteOfRecording("not a recording\nat all"), "not a recording\n");
}

// ---- the end of a recording file, read from its end --------------------------

std::vector<Line> Every(std::uint64_t stepMicros, int count, std::uint64_t start = 0) {
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back({start + stepMicros * static_cast<std::uint64_t>(i), i % 7 == 0,
                         static_cast<std::uint8_t>(i)});
    }
    return lines;
}

// A bug report takes the end of a recording of any size: the last limit
// bytes with the header of their link, looked for backwards, never the
// whole file; what it leaves out it says.
TEST(RecordingTail, TakesTheLastLinksHeaderAndItsLastReports) {
    constexpr std::size_t kLimit = 2000, kSearch = 20000;
    const testing::TempFolder temp;
    struct Case {
        const char* what;
        std::string recording;
        bool cut;
        std::string problem;  // a part of it; empty: a recording is taken
        int lastTag;          // of the last report kept
        std::uint8_t descriptorByte;
        bool note = false;  // the first link's header stands for the last one's
    };
    const std::string junk(kSearch + kLimit, 'x');
    const std::vector<Case> cases = {
        {"no larger than the limit: whole", Link(1, Every(10000, 20)), false, "", 19, 1},
        {"the last link begins in the tail: from its header",
         Link(1, Every(10000, 2000)) + Link(2, Every(10000, 30), 5), false, "", 29, 5},
        {"the header before the tail: found backwards", Link(1, Every(100, 300)), true, "",
         static_cast<std::uint8_t>(299), 1},
        {"the header further back than the search: the first one stands for it",
         Link(1, Every(100, 3000)), true, "", static_cast<std::uint8_t>(2999), 1, true},
        {"no header within the search", junk + std::string(kLimit * 2, '\n'), false,
         "nor at its start", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = (temp / "r.rec").string();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.recording;
        const RecordingTail tail = ReadRecordingTail(file, kLimit, kSearch);
        if (!c.problem.empty()) {
            EXPECT_NE(tail.problem.find(c.problem), std::string::npos) << tail.problem;
            EXPECT_EQ(tail.text, "");
            continue;
        }
        ASSERT_EQ(tail.problem, "");
        EXPECT_EQ(tail.cut, c.cut);
        EXPECT_EQ(tail.note.empty(), !c.note) << tail.note;
        EXPECT_LE(tail.text.size(), std::max(kLimit, c.recording.size()) + 1000);
        const Recording r = Parsed(tail.text);
        ASSERT_EQ(r.links.size(), 1u);
        EXPECT_EQ(r.links[0].identity.descriptor, Identity(c.descriptorByte).descriptor);
        EXPECT_EQ(r.links[0].identity.path, "/dev/hidraw4");
        ASSERT_FALSE(r.links[0].reports.empty());
        EXPECT_EQ(r.links[0].reports.back().bytes[1], c.lastTag);

        // In the report: less than a minute of a longer link says why, and
        // plays from its first report kept.
        const std::string minute = LastMinuteOfRecording(tail.text, tail.cut);
        EXPECT_EQ(testing::HidRecorderFileFault(minute), "") << minute;
        const Recording kept = Parsed(minute);
        ASSERT_EQ(kept.links.size(), 1u);
        const bool said = minute.find("the recording is longer than a bug report reads of it") !=
                          std::string::npos;
        EXPECT_EQ(said, c.cut) << minute.substr(0, 600);
        if (c.cut) {
            EXPECT_EQ(kept.links[0].reports.front().micros, 0u);
        }
    }
    const RecordingTail missing = ReadRecordingTail((temp / "none.rec").string(), kLimit, kSearch);
    EXPECT_NE(missing.problem.find("cannot read the recording"), std::string::npos);
}

// A report as --bug-report writes one: its recording section between other
// sections.
std::string Report(const std::string& section) {
    std::string text = std::string(kBugReportTitle) +
                       "\nThis file holds: ...\nRead it before you send it.\n"
                       "\n== Versions\nkorvex-tool 1.0\n";
    if (!section.empty()) text += "\n" + RecordingSectionHeading("r.rec") + section;
    return text + "\n== Diagnostic lines\nSet m_wBootPID...\n";
}

int LineOf(const std::string& text, const std::string& what) {
    const std::size_t at = text.find(what);
    return at == std::string::npos
               ? 0
               : 1 + static_cast<int>(std::count(
                         text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The section is found line by line. Each text is looked at in a child first:
// a line loop that did not go on to the next line would never end.
TEST(BugReportReplay, TheSectionIsTheLinesBetweenItsHeadingAndTheNext) {
    const std::string heading = RecordingSectionHeading("r.rec");
    const std::string title = std::string(kBugReportTitle) + "\n";
    struct Case {
        const char* what;
        std::string text;
        bool isReport, found;
        std::string body;
        int firstLine;
    };
    const std::vector<Case> cases = {
        {"no report", "R: 1\n" + heading + "E: 2\n", false, false, "", 0},
        {"a report without the section", title + "\n== Versions\nkorvex-tool 1.0\n", true, false,
         "", 0},
        {"the section between others", title + "\n" + heading + "R: 1\nE: 2\n\n== Diagnostic\nx\n",
         true, true, "R: 1\nE: 2\n\n", 4},
        {"the section last, its line cut short", title + heading + "R: 1\nE: 2", true, true,
         "R: 1\nE: 2", 3},
        {"the heading the last line", title + heading, true, true, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(
            testing::EndsWithin(std::chrono::seconds(5), [&c] { FindRecordingSection(c.text); }));
        const ReportSection section = FindRecordingSection(c.text);
        EXPECT_EQ(section.isReport, c.isReport);
        EXPECT_EQ(section.found, c.found);
        EXPECT_EQ(section.body, c.body);
        if (c.found) {
            EXPECT_EQ(section.firstLine, c.firstLine);
        }
    }
}

TEST(BugReportReplay, AReportIsReadAsTheRecordingItHolds) {
    const testing::TempFolder temp;
    const std::string tail =
        LastMinuteOfRecording(Link(1, {{0, true, 1}, {8000, false, 2}, {16000, false, 3}}));
    struct Case {
        const char* what;
        std::string text;
        int reports;         // read back; -1: refused
        std::string says;    // in the refusal
        std::string lineOf;  // the refusal names this text's line in the file
    };
    const std::string damaged = "E: 000000.024000 3 01 zz 80\n";
    const std::vector<Case> cases = {
        {"a report with its recording", Report(tail), 3, "", ""},
        {"the recording as the last section",
         std::string(kBugReportTitle) + ", from the window\n\n" + RecordingSectionHeading("r.rec") +
             tail,
         3, "", ""},
        {"a report without a recording (no shifter was linked)", Report(""), -1,
         "report.txt is a bug report without a link recording", ""},
        {"a damaged line in the section", Report(tail + damaged), -1, "report.txt:", damaged},
        {"a section that is no recording", Report("(gone)\n"), -1, "report.txt:", "(gone)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (temp / "report.txt").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        Recording r;
        std::string error;
        const bool loaded = LoadRecording(path, r, error);
        ASSERT_EQ(loaded, c.reports >= 0) << error;
        if (!loaded) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            if (!c.lineOf.empty()) {
                const std::string place =
                    path + ":" + std::to_string(LineOf(c.text, c.lineOf)) + ":";
                EXPECT_EQ(error.rfind(place, 0), 0u) << error << "\nnot at " << place;
            }
            continue;
        }
        ASSERT_EQ(r.links.size(), 1u);
        ASSERT_EQ(r.links[0].reports.size(), static_cast<std::size_t>(c.reports));
        // The lines are the report's, for the messages about them.
        EXPECT_EQ(r.links[0].line, LineOf(c.text, "\nR: ") + 1);
        EXPECT_EQ(r.links[0].reports.back().line, LineOf(c.text, "E: 000000.016000"));
    }
}

}  // namespace
}  // namespace korvex::recording
