#pragma once
// The parts of the bug report that differ between platforms:
// bug_report_platform_posix.cpp, and bug_report_platform_win32.cpp on Windows.
#include <string>

namespace korvex::app {

// What the report holds, the lines after its title, up to the recording's
// line: the terminal's report (window false) or the window's.
std::string ReportHolds(bool window);

// The "== Versions" section and what else tells the system apart (the
// desktop session on Linux), each after a blank line.
std::string ReportVersions(const char* version);

// How the shifter reaches the program (the udev rule; the HID class driver),
// after a blank line, with its heading.
std::string ReportDriverSection();

// One line on the shifter's node or device path.
std::string ReportNodeState(const std::string& path);

// Empty when the file can be read; else why not.
std::string UnreadableReason(const std::string& path);

}  // namespace korvex::app
