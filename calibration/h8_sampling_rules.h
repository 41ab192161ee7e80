#pragma once
// When a fitted set of H8 values counts as new and when it is good enough to
// be taken as a calibration sample. Values in tune order: even limit, odd
// limit, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3; the current calibration in device
// order: odd limit, even limit, 1-3, 3-5, 5-7, 2-4, 4-6, 6-R (converted by
// link/calibration_order.h).
#include <array>

#include "zones/gear_zone.h"

namespace korvex::sampling {

using TuneSet = std::array<int, 8>;
using DeviceSet = std::array<int, 8>;

// A limit moved by 10 or more, or a boundary by 5 or more.
bool Differs(const TuneSet& fit, const DeviceSet& calib);

// The rows' boundaries at least 20 apart, the limits at least 20 apart, the
// boundaries facing each other across the gate at most 30 apart, and every
// two zone centres at least 25 cells apart (an unplaced zone sits at (0, 0),
// so all eight must be placed).
bool Acceptable(const TuneSet& fit, const std::array<GEAR_ZONE, 8>& zones);

}  // namespace korvex::sampling
