#pragma once
// Editing the fine-tune lines with the mouse and the keyboard: which line is
// selected, the drag under way, and whether the lines were moved since they
// were last stored. The values themselves belong to the calibration value
// set; the editor moves them under the limit rules and says what followed.
#include <array>
#include <cstdint>

#include "link/tune_limits.h"

namespace korvex {

// Keys that edit the fine-tune lines.
enum class TuneKey { Tab, BackTab, Left, Right, Up, Down, Enter, Escape };

// The sequential step is looked at first: with both step bytes at their
// fine-tune values, the sequential lines are the ones edited.
TuneStep ActiveTuneStep(std::uint32_t stepStates);

// The lines an edit may move (tune order, and the sequential bounds).
struct TuneLines {
    std::array<int, 8>& tune;
    std::array<int, 2>& seqBound;
};

class FineTuneEditor {
public:
    struct MouseOutcome {
        int handCursors = 0;  // times a line came into reach (the hand shows)
        bool moved = false;   // a dragged line moved: its label follows now
    };
    enum class KeyOutcome { NotTaken, Taken, PressApply };

    // Pointer in panel pixels.
    MouseOutcome MouseMove(TuneStep step, bool held, int xs, int ys, TuneLines lines);
    void ButtonDown(TuneStep step, int xs, int ys, TuneLines lines);
    // Ends a drag; the selection then follows the pointer as a hover does.
    MouseOutcome ButtonUp(TuneStep step, int xs, int ys, TuneLines lines);
    // Tab/Shift+Tab or a first arrow select a line, arrows move it (by 10
    // with shift) under the drag's limit rules, Enter asks for Apply, Escape
    // drops the selection. NotTaken outside the fine-tune steps, and for Tab
    // past the last line or Shift+Tab before the first (the selection is
    // dropped and the key goes on to the buttons).
    KeyOutcome Key(TuneStep step, TuneKey key, bool shift, TuneLines lines);
    // Puts the selected line back inside the rules (a value received from the
    // shifter may break them).
    void ApplyLimits(TuneStep step, TuneLines lines) const;

    int SelectedLine() const { return m_nSelLine; }
    bool Edited() const { return m_bTuneEdited; }
    bool Saved() const { return m_bTuneSaved; }

    // Selects a line (-1 none), as Tab or a hover does.
    void Select(int line) { m_nSelLine = line; }
    // A line was moved and not yet stored.
    void MarkEdited() { m_bTuneEdited = true; }
    // Apply was pressed: the box shows the lines as saved.
    void MarkSaved() { m_bTuneSaved = true; }
    // The lines show values the shifter holds again (a calibration was
    // stored, or Adjust/Skip dropped the edits).
    void DropEdits() { m_bTuneEdited = false; }
    void ForgetSaved() { m_bTuneSaved = false; }
    // A new link or a new mode: nothing edited, saved or selected.
    void Reset() {
        m_bTuneEdited = false;
        m_bTuneSaved = false;
        m_nSelLine = -1;
    }
    // Restores a state as a test or a fuzz input gives it.
    void Set(bool edited, bool saved, int selectedLine) {
        m_bTuneEdited = edited;
        m_bTuneSaved = saved;
        m_nSelLine = selectedLine;
        m_bDragAnchored = false;
        m_nDragX = m_nDragY = m_nDragValue = 0;
    }

private:
    bool m_bTuneEdited = false;
    bool m_bTuneSaved = false;
    int m_nSelLine = -1;
    // A drag moves the selected line by the pointer's movement from where the
    // button went down (panel pixels), from its value then.
    bool m_bDragAnchored = false;
    int m_nDragX = 0;
    int m_nDragY = 0;
    int m_nDragValue = 0;
};

}  // namespace korvex
