#pragma once
// Which fine-tune lines the mouse and the keyboard edit.
#include "zones/tune_limits.h"

namespace korvex {

class CZentraGearShiftDlg;

// The sequential step is looked at first: with both step bytes at their
// fine-tune values, the sequential lines are the ones edited.
TuneStep ActiveTuneStep(const CZentraGearShiftDlg& d);

}  // namespace korvex
