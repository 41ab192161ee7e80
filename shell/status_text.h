#pragma once
// The status line of the window, in plain words: the step the user is at,
// what to do next and how far it has got. Worked out from the dialog's
// members only; the window shows it outside the drawn panels.
#include <string>

namespace korvex {

class CZentraGearShiftDlg;

struct StatusLines {
    std::string step;      // "Step 1 of 3: H8 calibration"
    std::string next;      // "Hold the lever still to finish, or go on..."
    std::string progress;  // "Samples taken: 3 of 8"
    std::string keys;      // the keys that work in this step, if any
    std::string backup;    // "Old values kept in backup 20261215T115000Z.json"
    std::string kept;      // moved lines kept over an unplug, or stored since
    bool problem = false;  // the shifter cannot be used (shown as a warning)

    std::string Text() const;  // the non-empty lines, one per line
};

StatusLines DialogStatus(const CZentraGearShiftDlg& d);

}  // namespace korvex
