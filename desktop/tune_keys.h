#pragma once
// What a fine-tune key does in the window, whichever toolkit draws it: the
// keyboard rules shared by the Qt and the Win32 window. The window says where
// the focus is; the answer says what it must do with the focus afterwards.
#include "calibration/fine_tune_editor.h"

namespace korvex {
class CZentraGearShiftDlg;
}  // namespace korvex

namespace korvex::qtwin {

struct TuneKeyFocus {
    bool onControl = false;    // a control has the focus (else the lines have it)
    bool onFirstStop = false;  // that control is the first tab stop
    bool onLastStop = false;   // ... the last one
    bool anyStop = false;      // the window has a tab stop at all
};

enum class TuneKeyResult {
    NotTaken,          // the key is the focused control's (or nobody's)
    Taken,             // the lines took it; the focus stays
    TakenFocusDialog,  // the lines took it from a control: focus the lines
    FocusFirstStop,    // Tab past the last line: on to the first control
    FocusLastStop,     // Shift+Tab before the first line: on to the last
};

TuneKeyResult TakeTuneKey(CZentraGearShiftDlg& dlg, TuneKey tune, bool shift,
                          const TuneKeyFocus& focus);

}  // namespace korvex::qtwin
