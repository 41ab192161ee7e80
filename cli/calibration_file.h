#pragma once
// The calibration file: a versioned JSON record of what one shifter stores,
// written by --save and read by --restore (format in docs/calibration-file.md).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "session/shifter_values.h"

namespace korvex::cli {

constexpr int kCalibrationFormatVersion = 1;
constexpr const char* kCalibrationFormatName = "korvex-tool calibration";

struct CalibrationFile {
    int formatVersion = kCalibrationFormatVersion;
    std::string savedAt;  // UTC, ISO 8601
    std::string savedBy;  // "korvex-tool VERSION"
    std::uint16_t productId = 0;
    std::uint32_t serial = 0;  // 0 or 0xFFFFFFFF: none
    int firmware = 0;          // major * 256 + minor
    session::StoredSet values;
};

// The file's text (pretty JSON, values in device order, ending in '\n').
std::string FormatCalibrationFile(const CalibrationFile& file);

// The JSON of --dump --json: the same fields without the saving ones, plus
// the path.
std::string FormatDumpJson(const session::ShifterIdentity& id, const session::StoredSet& values);

// The file read back, or plain words saying why it is refused.
std::variant<CalibrationFile, std::string> ParseCalibrationFile(const std::string& text);

// Now, as the file writes it ("2026-12-15T11:50:00Z").
std::string UtcTimestamp();

}  // namespace korvex::cli
