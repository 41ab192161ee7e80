// The lever near the ends of the axes, handed to the calibrator.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::AutoIntensity(int x, int y) {
    m_calibrator.AutoIntensity(x, y, Product(), *this);
}

void CZentraGearShiftDlg::SequentialCapture(int x, int y) {
    m_calibrator.SequentialCapture(x, y, *this);
}

}  // namespace korvex
