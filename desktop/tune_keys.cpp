#include "desktop/tune_keys.h"

#include "shell/gear_shift_dlg.h"

namespace korvex::qtwin {

TuneKeyResult TakeTuneKey(CZentraGearShiftDlg& dlg, TuneKey tune, bool shift,
                          const TuneKeyFocus& focus) {
    const bool tab = tune == TuneKey::Tab || tune == TuneKey::BackTab;
    if (focus.onControl) {
        // On a control Tab goes from control to control, and from the last
        // (Shift+Tab: the first) back to the lines; arrows take the lines up
        // again; Enter is the control's.
        if (tune == TuneKey::Enter) return TuneKeyResult::NotTaken;
        if (tab) {
            const bool atEnd =
                focus.anyStop && (tune == TuneKey::Tab ? focus.onLastStop : focus.onFirstStop);
            if (!atEnd) return TuneKeyResult::NotTaken;
            dlg.DropTuneSelection();
        }
        if (!dlg.OnTuneKey(tune, shift)) return TuneKeyResult::NotTaken;
        return dlg.TuneEditor().SelectedLine() >= 0 ? TuneKeyResult::TakenFocusDialog
                                                    : TuneKeyResult::Taken;
    }
    if (dlg.OnTuneKey(tune, shift)) return TuneKeyResult::Taken;
    // Past the last line (before the first) in a fine-tune step: on to the
    // first (last) control.
    if (tab && dlg.TuneEditor().SelectedLine() < 0 && focus.anyStop) {
        return tune == TuneKey::Tab ? TuneKeyResult::FocusFirstStop : TuneKeyResult::FocusLastStop;
    }
    return TuneKeyResult::NotTaken;
}

}  // namespace korvex::qtwin
