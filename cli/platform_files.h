#pragma once
// The few system calls of the calibration file and the backups that differ
// between platforms: platform_files_posix.cpp, and platform_files_win32.cpp on Windows.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace korvex::cli {

// The time in UTC.
std::tm UtcTime(std::time_t time);

// A calibration file's text by its name: a regular file of at most
// kMaxCalibrationFileBytes, opened without waiting on a FIFO or a device
// (which are refused, as folders are); else nothing, with problem set to the
// translated reason.
std::optional<std::string> ReadCalibrationPath(const std::string& path, std::string& problem);

// Where the backups live when no folder is named: $XDG_DATA_HOME (when
// absolute), else $HOME/.local/share; %LOCALAPPDATA% on Windows. Empty when
// none is known.
std::filesystem::path DefaultDataHome();
// Why DefaultDataHome knows none, naming what it looks at (untranslated).
const char* NoDataHomeText();

}  // namespace korvex::cli
