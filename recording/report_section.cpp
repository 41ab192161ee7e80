#include "recording/report_section.h"

#include <algorithm>
#include <cstdio>

#include "recording/recording.h"
#include "recording/recording_tail.h"

namespace korvex::recording {

namespace {

constexpr std::string_view kSectionHeading = "== Link recording ";
constexpr std::uint64_t kMinuteMicros = 60'000'000;

std::string TimeText(std::uint64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%06llu.%06llu",
                  static_cast<unsigned long long>(micros / 1000000),
                  static_cast<unsigned long long>(micros % 1000000));
    return text;
}

// Calls take(line, number) for each whole line of text, numbered from 1,
// until it returns false.
template <typename Take>
void EachLine(std::string_view text, Take take) {
    int n = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        if (!take(line, ++n)) return;
        if (nl == std::string_view::npos) return;
        text.remove_prefix(nl + 1);
    }
}

}  // namespace

std::string RecordingSectionHeading(const std::string& file) {
    return std::string(kSectionHeading) + file + ", its last minute\n";
}

std::string LastMinuteOfRecording(const std::string& text, bool cutBefore) {
    Recording r;
    RecordingError error;
    // A recording cut short by a crash still has its whole lines.
    std::string whole = text.substr(0, text.rfind('\n') + 1);
    if (!ParseRecording(whole, r, error) || r.links.empty()) return whole;
    const RecordedLink& link = r.links.back();
    // Written anew from what was read, so that the part is well formed
    // whatever order the recording's own lines came in.
    std::string out = FormatLinkHeader(link.identity, static_cast<int>(r.links.size()));
    if (link.reports.empty()) return out + "# korvex-tool: no report in this link\n";
    const std::uint64_t last = link.reports.back().micros;
    std::uint64_t from = last > kMinuteMicros ? last - kMinuteMicros : 0;
    if (link.reports.front().micros >= from && cutBefore) {
        // Less than the minute came: its times from the first report kept.
        from = link.reports.front().micros;
        out += "# korvex-tool: the recording is longer than a bug report reads of it (its last " +
               std::to_string(kTailLimitBytes) + " bytes); its times are counted from " +
               TimeText(from) + " after the link opened, the reports before are left out\n";
    } else if (link.reports.front().micros >= from) {
        from = 0;  // the whole link lies within the minute: its times as recorded
    } else {
        out += "# korvex-tool: the last minute of this link; its times are counted from " +
               TimeText(from) + " after the link opened, the reports before are left out\n";
    }
    for (const RecordedReport& report : link.reports) {
        if (report.micros < from) continue;
        out += FormatReport(report.micros - from, report.output, report.bytes.data(),
                            report.bytes.size());
    }
    return out;
}

ReportSection FindRecordingSection(std::string_view text) {
    ReportSection section;
    if (text.rfind(kBugReportTitle, 0) != 0) return section;
    section.isReport = true;
    std::size_t bodyStart = std::string_view::npos;
    std::size_t bodyEnd = text.size();
    std::size_t offset = 0;
    EachLine(text, [&](std::string_view line, int n) {
        const std::size_t at = offset;
        offset += line.size() + 1;
        if (bodyStart == std::string_view::npos) {
            if (line.rfind(kSectionHeading, 0) == 0) {
                bodyStart = std::min(offset, text.size());
                section.found = true;
                section.firstLine = n + 1;
            }
            return true;
        }
        if (line.rfind("== ", 0) != 0) return true;
        bodyEnd = at;
        return false;
    });
    if (section.found) section.body = text.substr(bodyStart, bodyEnd - bodyStart);
    return section;
}

}  // namespace korvex::recording
