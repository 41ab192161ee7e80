#pragma once
// The few system calls of the calibration file and the backups that differ
// between platforms: platform_files_posix.cpp, and win32/cli/ on Windows.
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace korvex::cli {

// The time in UTC.
std::tm UtcTime(std::time_t time);

// The contents of a regular file of at most limit bytes, read without
// waiting on a FIFO or a device (which are refused, as folders are); else
// nothing, with problem set to the translated reason (tooLarge for a file
// over the limit, also one that grows past it while it is read).
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit,
                                           const std::string& tooLarge, std::string& problem);

// Where the backups live when no folder is named: $XDG_DATA_HOME (when
// absolute), else $HOME/.local/share; %LOCALAPPDATA% on Windows. Empty when
// none is known.
std::filesystem::path DefaultDataHome();

// A backup's folder or file readable by this user alone (it holds a serial
// number). On Windows the user's local application data is private already.
void KeepPrivate(const std::filesystem::path& path, bool folder);

}  // namespace korvex::cli
