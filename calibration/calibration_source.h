#pragma once
// Where the calibration each mode goes on with came from, so that the status
// line claims only a store that was made.
#include <cstdint>

namespace korvex {

enum class CalibrationSource : std::uint8_t {
    None,       // nothing measured or taken on this link yet
    Stored,     // measured here and stored in the shifter
    NotStored,  // measured here, but the store was refused (no backup)
    AsHeld,     // Skip: the shifter's own values, nothing written
    Restored,   // a backup was written back into the shifter
};

}  // namespace korvex
