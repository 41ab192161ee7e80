#pragma once
// The values a restore refuses whatever --force says: those the window would
// never store.
#include <string>

#include "cli/calibration_file.h"

namespace korvex::cli {

// The first rule the file's values break, in words naming the values; empty
// when the window could have stored every one of them. Judged on the file
// alone, before any shifter is touched:
// - the H8 lines and the sequential boundaries stand where the fine-tune
//   keeps them (order, gaps and bounds against their neighbours);
// - on the main product both stored gains are codes of its gain table (the
//   alternative product stores plain values).
std::string BrokenRestoreRule(const CalibrationFile& file);

}  // namespace korvex::cli
