// Dragging the boundary lines in the fine-tune steps.
#include <cstdlib>

#include "display/panel.h"
#include "shell/gear_shift_dlg.h"
#include "zones/tune_limits.h"
#include "zones/tune_step.h"

namespace korvex {
namespace {

// Panel rows the mouse code accepts; rows are measured from 22 (five above
// the map's top edge at 27) in the hit positions and the region tests alike.
constexpr int kBandTop = 23;
constexpr int kBandBottom = 277;
constexpr int kLineX = 275;  // a vertical line's value v lies at x = 275 - v
constexpr int kLineY = 277;  // a limit's value v lies at y = 277 - v
constexpr int kReach = 10;   // a line is in reach below this distance

bool IsLineOf(TuneStep step, int line) { return line >= 0 && line < TuneLineCount(step); }

int& LineValue(CZentraGearShiftDlg& d, TuneStep step, int line) {
    if (step == TuneStep::Sequential) return d.m_nSeqBound[line];
    return d.m_nTune[H8LineValueIndex(line)];
}

// A value v lies at 275 - v (columns) or 277 - v (rows), so a value falls as
// the pointer moves right or down.

int PanelX(const CZentraGearShiftDlg& d, int x) { return static_cast<int>(x / d.m_dScaleX); }
int PanelY(const CZentraGearShiftDlg& d, int y) { return static_cast<int>(y / d.m_dScaleY); }

}  // namespace

TuneStep ActiveTuneStep(const CZentraGearShiftDlg& d) {
    if (d.SeqStep() == STEP_SEQ_FINE_TUNE) return TuneStep::Sequential;
    if (d.H8Step() == STEP_H8_FINE_TUNE) return TuneStep::H8;
    return TuneStep::None;
}

void CZentraGearShiftDlg::OnMouseMove(unsigned flags, int x, int y) {
    const int xs = PanelX(*this, x);
    const int ys = PanelY(*this, y);
    const bool held = (flags & kMouseLeftButton) != 0;
    const TuneStep step = ActiveTuneStep(*this);

    const bool inBand = ys >= kBandTop && ys <= kBandBottom;
    if (!inBand) {
        if (m_nSelLine < 0) return;
        if (!held) {
            m_nSelLine = -1;
            return;
        }
        // A held button keeps the drag going outside the band.
    }

    if (!held) {
        // Hover: recompute the selection from scratch. The best distance
        // carries over the groups, so the nearest line wins and, at equal
        // distance, the lower index.
        m_nSelLine = -1;
        int best = kReach;
        auto consider = [&](int line, int distance) {
            if (distance < best) {
                best = distance;
                m_nSelLine = line;
                m_ports.window.SetHandCursor();
            }
        };
        if (step == TuneStep::Sequential) {
            for (int line = 0; line < kSeqTuneLines; ++line) {
                consider(line, std::abs(kLineX - m_nSeqBound[line] - xs));
            }
        } else if (step == TuneStep::H8) {
            // The even boundaries only below the even-limit row, the odd ones
            // only above the odd-limit row; the limits only over the map.
            if (ys > 275 - m_nTune[0]) {
                for (int line = 0; line < 3; ++line) {
                    consider(line, std::abs(kLineX - LineValue(*this, step, line) - xs));
                }
            }
            if (ys < 275 - m_nTune[1]) {
                for (int line = 3; line < 6; ++line) {
                    consider(line, std::abs(kLineX - LineValue(*this, step, line) - xs));
                }
            }
            if (xs >= 21 && xs <= 275) {
                for (int line = 6; line < 8; ++line) {
                    consider(line, std::abs(kLineY - LineValue(*this, step, line) - ys));
                }
            }
        }
        m_bDragAnchored = false;
    } else if (IsLineOf(step, m_nSelLine)) {
        if (!m_bDragAnchored) {
            // The press was not seen (it fell outside the window): the drag
            // counts from here.
            m_bDragAnchored = true;
            m_nDragX = xs;
            m_nDragY = ys;
            m_nDragValue = LineValue(*this, step, m_nSelLine);
        }
        const int moved = Horizontal(step, m_nSelLine) ? ys - m_nDragY : xs - m_nDragX;
        if (moved != 0) {
            LineValue(*this, step, m_nSelLine) = m_nDragValue - moved;
            m_bTuneEdited = true;
            ApplyTuneLimits();
            // The label of the dragged line follows it now, not at the next
            // display call.
            panel::CalibrationLabels(*this);
            return;
        }
    }

    // Also after a hover: a value received from the shifter that breaks a
    // rule is corrected as soon as its line is selected.
    ApplyTuneLimits();
}

void CZentraGearShiftDlg::OnLButtonDown(unsigned flags, int x, int y) {
    (void)flags;
    const TuneStep step = ActiveTuneStep(*this);
    m_bDragAnchored = false;
    if (!IsLineOf(step, m_nSelLine)) return;
    // A press only takes hold of the line: the hit row of a limit lies a few
    // pixels off its drawn line, so writing the value under the pointer here
    // would move a line that was merely clicked.
    m_bDragAnchored = true;
    m_nDragX = PanelX(*this, x);
    m_nDragY = PanelY(*this, y);
    m_nDragValue = LineValue(*this, step, m_nSelLine);
}

void CZentraGearShiftDlg::OnLButtonUp(unsigned flags, int x, int y) {
    const bool dragging = m_bDragAnchored;
    m_bDragAnchored = false;
    // The drag ends here: from now on the highlight shows what the pointer
    // hovers, which the limits may have left far from the line.
    if (dragging) OnMouseMove(flags & ~kMouseLeftButton, x, y);
}

void CZentraGearShiftDlg::ApplyTuneLimits() {
    switch (ActiveTuneStep(*this)) {
        case TuneStep::Sequential:
            LimitSequentialLine(m_nSeqBound, m_nSelLine);
            break;
        case TuneStep::H8:
            LimitH8Line(m_nTune, m_nSelLine);
            break;
        case TuneStep::None:
            break;
    }
}

}  // namespace korvex
