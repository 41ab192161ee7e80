// Any bytes as a calibration file for --restore: the reader must accept them
// or refuse them with a line and a column, never crash, throw or hang; a
// file it accepts must read back identical after it is saved again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "cli/calibration_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvex::cli;
    // Larger files are refused before they are parsed.
    if (size > kMaxCalibrationFileBytes) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = ParseCalibrationFile(text);
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        // A refusal says where, unless there is nothing to point at.
        if (why->empty() || (size > 0 && why->rfind("line ", 0) != 0)) std::abort();
        return 0;
    }
    const CalibrationFile& file = std::get<CalibrationFile>(parsed);
    const std::string saved = FormatCalibrationFile(file);
    const auto back = ParseCalibrationFile(saved);
    if (!std::holds_alternative<CalibrationFile>(back)) std::abort();
    if (!(std::get<CalibrationFile>(back) == file)) std::abort();
    if (FormatCalibrationFile(std::get<CalibrationFile>(back)) != saved) std::abort();
    return 0;
}
