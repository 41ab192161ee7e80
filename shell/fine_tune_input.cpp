// The mouse and the keys in the fine-tune steps: the window's pixels become
// the panel's, and the calibrator decides.
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

TuneLines CZentraGearShiftDlg::EditedLines() {
    return TuneLines{m_calibrator.Values().EditTune(), m_calibrator.Values().EditSeqBound()};
}

void CZentraGearShiftDlg::OnMouseMove(unsigned flags, int x, int y) {
    Apply(m_calibrator.OnTuneMouse(TuneMouse::Move, (flags & kMouseLeftButton) != 0,
                                   static_cast<int>(x / m_dScaleX),
                                   static_cast<int>(y / m_dScaleY)));
}

void CZentraGearShiftDlg::OnLButtonDown(unsigned flags, int x, int y) {
    Apply(m_calibrator.OnTuneMouse(TuneMouse::Down, (flags & kMouseLeftButton) != 0,
                                   static_cast<int>(x / m_dScaleX),
                                   static_cast<int>(y / m_dScaleY)));
}

void CZentraGearShiftDlg::OnLButtonUp(unsigned flags, int x, int y) {
    Apply(m_calibrator.OnTuneMouse(TuneMouse::Up, (flags & kMouseLeftButton) != 0,
                                   static_cast<int>(x / m_dScaleX),
                                   static_cast<int>(y / m_dScaleY)));
}

void CZentraGearShiftDlg::ApplyTuneLimits() { m_calibrator.ApplyTuneLimits(); }

bool CZentraGearShiftDlg::OnTuneKey(TuneKey key, bool shift) {
    const Calibrator::TuneKeyOutcome out = m_calibrator.OnTuneKey(key, shift);
    Apply(out.effects);
    return out.taken;
}

}  // namespace korvex
