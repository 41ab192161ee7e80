#pragma once
// The calibration file: a versioned JSON record of what one shifter stores,
// written by --save and read by --restore (format in docs/calibration-file.md).
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "link/shifter_record.h"

namespace korvex::cli {

constexpr int kCalibrationFormatVersion = 1;
constexpr const char* kCalibrationFormatName = "korvex-tool calibration";
// A saved file is about 600 bytes; anything near this is not one.
constexpr std::size_t kMaxCalibrationFileBytes = 64 * 1024;
// A saved file nests two levels deep.
constexpr int kMaxCalibrationDepth = 16;

struct CalibrationFile {
    int formatVersion = kCalibrationFormatVersion;
    std::string savedAt;  // UTC, ISO 8601
    std::string savedBy;  // "korvex-tool VERSION"
    std::uint16_t productId = 0;
    std::uint32_t serial = 0;  // 0 or 0xFFFFFFFF: none
    int firmware = 0;          // major * 256 + minor
    StoredSet values;
    // A backup's place in the order its folder's backups were written (see
    // cli/backups.h); 0 in a saved file and in older backups.
    std::uint64_t backupSequence = 0;

    bool operator==(const CalibrationFile&) const = default;
};

// The file of what a shifter holds now, as its link read it (the one place a
// file is made from a record: --save, --restore's backup, the window's).
CalibrationFile FileOf(const ShifterRecord& shifter, std::string savedAt, std::string savedBy);
// What a file holds as a record: who it was saved from and its values, all
// known. A file names no device path (a path is one plug-in's), so none.
ShifterRecord RecordOf(const CalibrationFile& file);

// The file's text (pretty JSON, values in device order, ending in '\n').
std::string FormatCalibrationFile(const CalibrationFile& file);

// The JSON of --dump --json: every field of the text dump (the mode switch
// too), without the saving ones.
std::string FormatDumpJson(const ShifterRecord& shifter, bool sequentialMode);

// The file read back, or plain words saying why it is refused: "line L,
// column C: " and what was expected, or the field at fault. When unknown is
// given, it gets a line ("line L, column C: unknown field ...") for each
// field of an accepted file that no calibration file holds.
std::variant<CalibrationFile, std::string> ParseCalibrationFile(
    const std::string& text, std::vector<std::string>* unknown = nullptr);

// The text of the calibration file at path ("-": read from in), or nullopt
// with why in problem: not there, a folder, not a regular file (a FIFO or a
// device is never read from), larger than kMaxCalibrationFileBytes.
std::optional<std::string> ReadCalibrationText(const std::string& path, std::istream* in,
                                               std::string& problem);

// The same for a file opened already (fd is closed here): a backup opened
// in its folder without following a link.
std::optional<std::string> ReadCalibrationFd(int fd, std::string& problem);

// Why a file larger than kMaxCalibrationFileBytes is not read (translated).
std::string TooLargeText();

// Now, as the file writes it ("2026-12-15T11:50:00Z").
std::string UtcTimestamp();

}  // namespace korvex::cli
