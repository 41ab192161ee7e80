#include "shell/status_text.h"

#include <array>
#include <cstdio>

#include "i18n/translate.h"
#include "link/gain_table.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {
namespace {

// Indexed by gate number like the passes in TestLines(): 0 to 7 are the H8 gates, 8 is the minus
// end and 9 the plus end.
constexpr std::array<const char*, 10> kGateNames{
    N_("gear 1"), N_("gear 2"), N_("gear 3"),  N_("gear 4"), N_("gear 5"),
    N_("gear 6"), N_("gear 7"), N_("reverse"), "-",          "+"};

// Both numbers are passed even when the format uses one, as printf ignores the spare; text over
// 159 characters is cut.
std::string Format(const char* format, int a, int b = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// The gate under test and its count of the two passes it needs.
std::string EngageNext(const CZentraGearShiftDlg& d, int first, int last) {
    const int gate = d.Steps().TestProgress();
    // Progress outside the mode's range, such as -1 before the test or 8 once the H8 gates are
    // through, gives an empty line; the check also keeps the index below within the ten gates.
    if (gate < first || gate > last) return {};
    const int passes = d.Steps().TestLines()[static_cast<std::size_t>(gate)];
    std::string text = gate >= 8 ? std::string("Push the lever to ") + kGateNames[gate]
                                 : std::string("Engage ") + kGateNames[gate];
    // A negative pass count is shown as 0.
    return text + Format(", then leave it (%d of 2)", passes < 0 ? 0 : passes);
}

int GatesPassed(const CZentraGearShiftDlg& d, int first, int last) {
    int passed = 0;
    for (int g = first; g <= last; ++g)
        passed += d.Steps().TestLines()[static_cast<std::size_t>(g)] >= 2;
    return passed;
}

// What the shifter holds of the calibration the steps go on with: a store
// is claimed only when one was made.
const char* HeldText(CalibrationSource source) {
    switch (source) {
        case CalibrationSource::Stored:
            return N_("Calibration stored in the shifter");
        case CalibrationSource::NotStored:
            return N_("The calibration is not stored in the shifter");
        case CalibrationSource::AsHeld:
            return N_("Nothing was written: the shifter keeps the calibration it held");
        case CalibrationSource::Restored:
            return N_("The shifter holds the restored values");
        case CalibrationSource::None:
            break;
    }
    return "";
}

StatusLines FineTune(const CZentraGearShiftDlg& d) {
    StatusLines s;
    s.step = N_("Step 3 of 3: fine-tune");
    // Moved lines are what the shifter does not hold yet, whatever it held
    // before: the lines below must not say otherwise.
    if (d.TuneEditor().Edited()) {
        s.next = N_("Click Apply to store the moved lines in the shifter");
        s.progress = N_("The moved lines are not stored yet");
    } else {
        s.next = N_("Drag a green line on the map to move it, if needed");
        s.progress = d.TuneEditor().Saved() ? N_("Fine-tune saved in the shifter")
                                            : HeldText(d.SourceOf(d.SequentialMode()));
    }
    s.keys = N_("Keys: Tab picks a line, arrows move it, Enter applies");
    return s;
}

// Whether auto-intensity still lowers the gain at the ends of the travel.
std::string GainSearch(const CZentraGearShiftDlg& d) {
    if (d.Sampler().Updates() != 0) return {};
    return "; finding the gain (" + GainLabelText(d.Intensity().Gain(), d.Product()) + ")";
}

StatusLines Sequential(const CZentraGearShiftDlg& d) {
    StatusLines s;
    switch (d.SeqStep()) {
        case STEP_SEQ_CALIBRATION: {
            s.step = N_("Step 1 of 3: sequential calibration");
            // Minimum above maximum: the capture started over and has not
            // seen the lever since, so neither has the count.
            const bool restarted = d.SeqTravel().Min() > d.SeqTravel().Max();
            // PushCount is restarted only when SequentialCapture gets the next report, so until
            // then it still holds the old pushes, shown as 0 here.
            const int minus = restarted ? 0 : d.SeqPushes().Pushes(PushCount::kMinus);
            const int plus = restarted ? 0 : d.SeqPushes().Pushes(PushCount::kPlus);
            // Both ends are needed: 3 pushes to - and 0 to + still ask for more pushes.
            s.next = minus > 0 && plus > 0
                         ? N_("Let the lever rest to finish, or push it again")
                         : N_("Push the lever to - and to + a few times, then let it rest");
            s.progress = Format(N_("Pushes seen: %d to -, %d to +"), minus, plus) + GainSearch(d);
            break;
        }
        case STEP_SEQ_TEST:
            s.step = N_("Step 2 of 3: sequential test");
            s.next = EngageNext(d, 8, 9);
            s.progress = Format(N_("Positions passed: %d of 2"), GatesPassed(d, 8, 9));
            break;
        case STEP_SEQ_FINE_TUNE:
            return FineTune(d);
        default:
            break;
    }
    return s;
}

// Before the first sample: the first pass through the gears finds the gain;
// a pass that ended without a sample says why and what to do.
const char* NoSampleYet(const CalibrationPass& pass) {
    if (pass.Ended() == 0) {
        return N_("Move the lever through every gear: this first pass finds the gain");
    }
    if (pass.LastGainChanged()) {
        return N_(
            "The gain changed during that pass, which starts the measuring over: go "
            "through every gear again");
    }
    return N_(
        "That pass gave no sample: push the lever fully into each gear and hold it "
        "there a moment");
}

StatusLines H8(const CZentraGearShiftDlg& d) {
    StatusLines s;
    switch (d.H8Step()) {
        case STEP_H8_CALIBRATION:
            s.step = N_("Step 1 of 3: H8 calibration");
            if (d.Sampler().Samples() == 0) {
                s.next = NoSampleYet(d.Pass());
            } else {
                s.next = N_("Hold the lever still to finish, or go on through the gears");
            }
            s.progress =
                Format(N_("Samples taken: %d of 8"), d.Sampler().Samples()) + GainSearch(d);
            break;
        case STEP_H8_TEST:
            s.step = N_("Step 2 of 3: H8 test");
            s.next = EngageNext(d, 0, 7);
            s.progress = Format(N_("Gates passed: %d of 8"), GatesPassed(d, 0, 7));
            break;
        case STEP_H8_FINE_TUNE:
            return FineTune(d);
        default:
            break;
    }
    return s;
}

}  // namespace

std::string StatusLines::Text() const {
    std::string text;
    for (const std::string* line : {&step, &next, &progress, &keys, &backup, &kept}) {
        if (line->empty()) continue;
        if (!text.empty()) text += '\n';
        text += *line;
    }
    return text;
}

StatusLines DialogStatus(const CZentraGearShiftDlg& d) {
    StatusLines s;
    if (!d.LinkOpen()) {
        if (!d.Shifter().LinkProblem().empty()) {
            s.step = d.Shifter().LinkProblem();
            s.problem = true;
        } else {
            s.step = N_("No shifter found: connect it");
        }
        if (d.Kept()) {
            s.kept =
                N_("The moved lines were not applied: they are kept until this shifter is "
                   "plugged in again");
        }
        return s;
    }
    // A mode change clears the serial byte along with the word and sets the
    // new mode's first step at once: the steps run without it.
    const std::uint8_t modeStep = d.SequentialMode() ? d.SeqStep() : d.H8Step();
    if (d.SerialByte() == SERIAL_STATE_NONE && modeStep == STEP_NONE) {
        s.step = N_("Shifter found: reading its settings...");
        return s;
    }
    if (d.SerialByte() == SERIAL_STATE_BLANK) {
        s.step = N_("This shifter reports no serial number: its steps cannot be run");
        s.problem = true;
        return s;
    }
    s = d.SequentialMode() ? Sequential(d) : H8(d);
    if (!d.BackupNote().empty()) {
        s.backup = d.BackupNote();
        s.problem = d.BackupProblem();
    }
    s.kept = d.KeptNote();
    return s;
}

}  // namespace korvex
