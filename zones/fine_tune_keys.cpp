// Editing the fine-tune lines from the keyboard: the same lines, the same
// limit rules and the same edited flag as a drag with the mouse.
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"
#include "zones/tune_limits.h"
#include "zones/tune_step.h"

namespace korvex {
namespace {

constexpr int kStep = 1;
constexpr int kShiftStep = 10;

}  // namespace

bool CZentraGearShiftDlg::OnTuneKey(TuneKey key, bool shift) {
    const TuneStep step = ActiveTuneStep(*this);
    if (step == TuneStep::None) return false;
    const int lines = TuneLineCount(step);
    const bool selected = m_nSelLine >= 0 && m_nSelLine < lines;

    switch (key) {
        case TuneKey::Tab:
        case TuneKey::BackTab: {
            // Past the last line (or before the first) Tab leaves the lines
            // for the buttons: the key is not taken.
            const bool forward = key == TuneKey::Tab;
            const int next =
                !selected ? (forward ? 0 : lines - 1) : m_nSelLine + (forward ? 1 : -1);
            if (next < 0 || next >= lines) {
                m_nSelLine = -1;
                return false;
            }
            m_nSelLine = next;
            ApplyTuneLimits();
            return true;
        }
        case TuneKey::Escape:
            m_nSelLine = -1;
            return true;
        case TuneKey::Enter:
            // Enter presses Apply, and only when Apply could be clicked.
            if (m_ports.controls.IsEnabled(res::id::kApply)) OnButtonClicked(res::id::kApply);
            return true;
        case TuneKey::Left:
        case TuneKey::Right:
        case TuneKey::Up:
        case TuneKey::Down:
            break;
    }

    const bool acrossArrow = key == TuneKey::Up || key == TuneKey::Down;
    if (!selected) {
        // The first arrow picks a line: up/down the first limit when the
        // step has limits, otherwise the first boundary.
        m_nSelLine = acrossArrow && step == TuneStep::H8 ? 6 : 0;
        ApplyTuneLimits();
        return true;
    }
    // An arrow moves a line on the map in its own direction only. Vertical
    // lines lie at x = 275 - value, limits at y = 277 - value: right and down
    // lower the value.
    if (acrossArrow != Horizontal(step, m_nSelLine)) return true;
    const int amount = shift ? kShiftStep : kStep;
    const int delta = (key == TuneKey::Left || key == TuneKey::Up) ? amount : -amount;
    int& value = step == TuneStep::Sequential ? m_nSeqBound[m_nSelLine]
                                              : m_nTune[H8LineValueIndex(m_nSelLine)];
    value += delta;
    m_bTuneEdited = true;
    ApplyTuneLimits();
    return true;
}

}  // namespace korvex
