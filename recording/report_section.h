#pragma once
// The link recording inside a bug report (--bug-report, the window's
// Ctrl+Shift+B): a section of its own holding the last minute of the
// recording, a recording in its own right, so that a developer can replay the
// report as it came (--replay REPORT) or any player can play the section.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvex::recording {

// Every bug report's first line begins with this.
inline constexpr std::string_view kBugReportTitle = "korvex-tool bug report";

// The section's heading line, its end of line included, for the recording
// named file.
std::string RecordingSectionHeading(const std::string& file);

// The last minute of a recording's last link as a recording of its own: the
// link's header (written anew from what was read: its number in the
// recording, path, descriptor, name and identity), then its reports whose
// time lies within a minute of its last report. A link longer than that has
// its times counted from the cut (a comment line gives the cut's time since
// the link opened), so the kept reports play from the link's opening on; a
// shorter link keeps its times. A link without reports keeps its header and
// a comment saying so. A text that is no recording is given back whole,
// without a last line cut short by a crash. cutBefore: text is the end of a
// longer recording (ReadRecordingTail), its last link's first reports left
// out; less than a minute of it is said so, its times counted from the first
// report kept.
std::string LastMinuteOfRecording(const std::string& text, bool cutBefore = false);

struct ReportSection {
    bool isReport = false;  // the text is a bug report
    bool found = false;     // ... with a recording section
    std::string_view body;  // the section's lines, after its heading
    int firstLine = 0;      // the line number of body's first line in the text
};

// Looks at text as a bug report: its title line, then the recording
// section's body up to the next heading line ("== ...") or the end.
ReportSection FindRecordingSection(std::string_view text);

}  // namespace korvex::recording
