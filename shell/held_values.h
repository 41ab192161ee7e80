#pragma once
// What the shifter holds, as far as this link has read it: each part known
// or not. A backup is only kept of values read whole.
#include "link/calibration_backups.h"

namespace korvex {

struct HeldValues {
    HeldCalibration values;
    bool productKnown = false;
    bool serialKnown = false;
    bool h8Known = false;
    bool sequentialKnown = false;
    bool h8GainKnown = false;
    bool sequentialGainKnown = false;
    bool analogKnown = false;

    bool Complete() const {
        return productKnown && serialKnown && h8Known && sequentialKnown && h8GainKnown &&
               sequentialGainKnown && analogKnown;
    }
};

}  // namespace korvex
