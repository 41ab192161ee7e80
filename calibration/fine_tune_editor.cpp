// Dragging the boundary lines with the mouse and moving them with the keys:
// the same lines, the same limit rules and the same edited flag.
#include "calibration/fine_tune_editor.h"

#include <cstdlib>

#include "calibration/step_word.h"

namespace korvex {
namespace {

// Panel rows the mouse code accepts; rows are measured from 22 (five above
// the map's top edge at 27) in the hit positions and the region tests alike.
constexpr int kBandTop = 23;
constexpr int kBandBottom = 277;
constexpr int kLineX = 275;  // a vertical line's value v lies at x = 275 - v
constexpr int kLineY = 277;  // a limit's value v lies at y = 277 - v
constexpr int kReach = 10;   // a line is in reach below this distance

constexpr int kStep = 1;
constexpr int kShiftStep = 10;

bool IsLineOf(TuneStep step, int line) { return line >= 0 && line < TuneLineCount(step); }

int& LineValue(TuneLines lines, TuneStep step, int line) {
    if (step == TuneStep::Sequential) return lines.seqBound[line];
    return lines.tune[H8LineValueIndex(line)];
}

}  // namespace

TuneStep ActiveTuneStep(std::uint32_t stepStates) {
    if (SeqStepOf(stepStates) == STEP_SEQ_FINE_TUNE) return TuneStep::Sequential;
    if (H8StepOf(stepStates) == STEP_H8_FINE_TUNE) return TuneStep::H8;
    return TuneStep::None;
}

// A value v lies at 275 - v (columns) or 277 - v (rows), so a value falls as
// the pointer moves right or down.
FineTuneEditor::MouseOutcome FineTuneEditor::MouseMove(TuneStep step, bool held, int xs, int ys,
                                                       TuneLines lines) {
    MouseOutcome out;
    const bool inBand = ys >= kBandTop && ys <= kBandBottom;
    if (!inBand) {
        if (m_nSelLine < 0) return out;
        if (!held) {
            m_nSelLine = -1;
            return out;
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
                ++out.handCursors;
            }
        };
        if (step == TuneStep::Sequential) {
            for (int line = 0; line < kSeqTuneLines; ++line) {
                consider(line, std::abs(kLineX - lines.seqBound[line] - xs));
            }
        } else if (step == TuneStep::H8) {
            // The even boundaries only below the even-limit row, the odd ones
            // only above the odd-limit row; the limits only over the map.
            if (ys > 275 - lines.tune[0]) {
                for (int line = 0; line < 3; ++line) {
                    consider(line, std::abs(kLineX - LineValue(lines, step, line) - xs));
                }
            }
            if (ys < 275 - lines.tune[1]) {
                for (int line = 3; line < 6; ++line) {
                    consider(line, std::abs(kLineX - LineValue(lines, step, line) - xs));
                }
            }
            if (xs >= 21 && xs <= 275) {
                for (int line = 6; line < 8; ++line) {
                    consider(line, std::abs(kLineY - LineValue(lines, step, line) - ys));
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
            m_nDragValue = LineValue(lines, step, m_nSelLine);
        }
        const int moved = Horizontal(step, m_nSelLine) ? ys - m_nDragY : xs - m_nDragX;
        if (moved != 0) {
            LineValue(lines, step, m_nSelLine) = m_nDragValue - moved;
            m_bTuneEdited = true;
            ApplyLimits(step, lines);
            out.moved = true;
            return out;
        }
    }

    // Also after a hover: a value received from the shifter that breaks a
    // rule is corrected as soon as its line is selected.
    ApplyLimits(step, lines);
    return out;
}

FineTuneEditor::MouseOutcome FineTuneEditor::ButtonUp(TuneStep step, int xs, int ys,
                                                      TuneLines lines) {
    const bool dragging = m_bDragAnchored;
    m_bDragAnchored = false;
    // The drag ends here: from now on the highlight shows what the pointer
    // hovers, which the limits may have left far from the line.
    if (!dragging) return {};
    return MouseMove(step, false, xs, ys, lines);
}

void FineTuneEditor::ButtonDown(TuneStep step, int xs, int ys, TuneLines lines) {
    m_bDragAnchored = false;
    if (!IsLineOf(step, m_nSelLine)) return;
    // A press only takes hold of the line: the hit row of a limit lies a few
    // pixels off its drawn line, so writing the value under the pointer here
    // would move a line that was merely clicked.
    m_bDragAnchored = true;
    m_nDragX = xs;
    m_nDragY = ys;
    m_nDragValue = LineValue(lines, step, m_nSelLine);
}

FineTuneEditor::KeyOutcome FineTuneEditor::Key(TuneStep step, TuneKey key, bool shift,
                                               TuneLines lines) {
    if (step == TuneStep::None) return KeyOutcome::NotTaken;
    const int count = TuneLineCount(step);
    const bool selected = m_nSelLine >= 0 && m_nSelLine < count;

    switch (key) {
        case TuneKey::Tab:
        case TuneKey::BackTab: {
            // Past the last line (or before the first) Tab leaves the lines
            // for the buttons: the key is not taken.
            const bool forward = key == TuneKey::Tab;
            const int next =
                !selected ? (forward ? 0 : count - 1) : m_nSelLine + (forward ? 1 : -1);
            if (next < 0 || next >= count) {
                m_nSelLine = -1;
                return KeyOutcome::NotTaken;
            }
            m_nSelLine = next;
            ApplyLimits(step, lines);
            return KeyOutcome::Taken;
        }
        case TuneKey::Escape:
            m_nSelLine = -1;
            return KeyOutcome::Taken;
        case TuneKey::Enter:
            return KeyOutcome::PressApply;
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
        ApplyLimits(step, lines);
        return KeyOutcome::Taken;
    }
    // An arrow moves a line on the map in its own direction only. Vertical
    // lines lie at x = 275 - value, limits at y = 277 - value: right and down
    // lower the value.
    if (acrossArrow != Horizontal(step, m_nSelLine)) return KeyOutcome::Taken;
    const int amount = shift ? kShiftStep : kStep;
    const int delta = (key == TuneKey::Left || key == TuneKey::Up) ? amount : -amount;
    LineValue(lines, step, m_nSelLine) += delta;
    m_bTuneEdited = true;
    ApplyLimits(step, lines);
    return KeyOutcome::Taken;
}

void FineTuneEditor::ApplyLimits(TuneStep step, TuneLines lines) const {
    switch (step) {
        case TuneStep::Sequential:
            LimitSequentialLine(lines.seqBound, m_nSelLine);
            break;
        case TuneStep::H8:
            LimitH8Line(lines.tune, m_nSelLine);
            break;
        case TuneStep::None:
            break;
    }
}

}  // namespace korvex
