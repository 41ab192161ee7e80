// Step boxes, button captions and the gate tiles with the gate test.
#include "display/gate_test.h"
#include "display/palette.h"
#include "display/panel.h"
#include "i18n/translate.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex::panel {
namespace {

constexpr int kBoxLeft = 305;
constexpr int kCalibrationTop = 317;
constexpr int kTestTop = 353;
constexpr int kFineTuneTop = 389;
constexpr int kBoxWidth = 180;
constexpr int kBoxHeight = 28;
constexpr int kTileSize = 50;

// Idle is a step with nothing to do yet, Awaiting one that wants the user's action, Done one that
// is finished.
enum class Look { Idle, Awaiting, Done };

void DrawBox(PanelPainter& p, int top, Look look, std::string_view text) {
    switch (look) {
        case Look::Idle:
            p.Box(kBoxLeft, top, kBoxWidth, kBoxHeight, palette::kIdle, palette::kBlack, text);
            break;
        case Look::Awaiting:
            p.Box(kBoxLeft, top, kBoxWidth, kBoxHeight, palette::kAwaiting, palette::kBlack, text);
            break;
        case Look::Done:
            p.Box(kBoxLeft, top, kBoxWidth, kBoxHeight, palette::kDone, palette::kWhite, text);
            break;
    }
}

// Derives the step from the calibration and test values on each call, so boxes, captions and step
// state cannot drift apart.
void SequentialSteps(CZentraGearShiftDlg& d, PanelPainter& p) {
    Controls& c = d.m_ports.controls;
    // A first boundary other than zero is what marks the sequential calibration as done.
    if (d.m_nSeqBound[0] != 0) {
        DrawBox(p, kCalibrationTop, Look::Done, N_("CALIBRATE OK"));
        // The sequential gates are 8 and 9, so progress 9 still waits for the last one and 10
        // completes the test.
        if (d.m_nTestProgress > 9) {
            DrawBox(p, kTestTop, Look::Done, N_("Test +/- OK"));
            c.SetText(res::id::kReTest, N_("ReTest"));
            d.SetStepSeq(STEP_SEQ_FINE_TUNE);
        } else {
            DrawBox(p, kTestTop, Look::Awaiting, N_("Test +/-"));
            c.SetText(res::id::kReTest, N_("Skip"));
            d.SetStepSeq(STEP_SEQ_TEST);
        }
        // UpdateLabel writes only a caption that differs, so repeated display calls leave the
        // control alone.
        d.UpdateLabel(res::id::kAdjust, N_("Adjust"));
    } else {
        d.SetStepSeq(STEP_SEQ_CALIBRATION);
        DrawBox(p, kCalibrationTop, Look::Awaiting, N_("Calibrate && wait"));
        DrawBox(p, kTestTop, Look::Idle, N_("Test +/-"));
        c.SetText(res::id::kReTest, N_("Skip"));
        d.UpdateLabel(res::id::kAdjust, N_("Skip"));
    }
}

// The counterpart for H8 mode: eight samples complete the calibration, and progress above 7
// completes the test of gates 0 to 7.
void H8Steps(CZentraGearShiftDlg& d, PanelPainter& p) {
    Controls& c = d.m_ports.controls;
    if (d.m_nCalibSamples == 8) {
        DrawBox(p, kCalibrationTop, Look::Done, N_("CALIBRATE OK"));
        if (d.H8Step() == 0) {
            // The step sequence is elsewhere (still in the sequential steps):
            // the H8 gates count as done and there is nothing to retest.
            DrawBox(p, kTestTop, Look::Idle, "");
            c.Enable(res::id::kReTest, false);
            // Only ever raises the progress: 3 becomes 8, while 9 from the sequential gates stays
            // 9.
            if (d.m_nTestProgress < 8) d.m_nTestProgress = 8;
        } else if (d.m_nTestProgress > 7) {
            DrawBox(p, kTestTop, Look::Done, N_("Test H8 - OK"));
            c.SetText(res::id::kReTest, N_("ReTest"));
            d.SetStepH8(STEP_H8_FINE_TUNE);
        } else {
            DrawBox(p, kTestTop, Look::Awaiting, N_("Test H8"));
            d.SetStepH8(STEP_H8_TEST);
        }
        d.UpdateLabel(res::id::kAdjust, N_("Adjust"));
    } else {
        d.UpdateLabel(res::id::kAdjust, N_("Skip"));
        d.SetStepH8(STEP_H8_CALIBRATION);
        DrawBox(p, kCalibrationTop, Look::Awaiting, N_("Calibrate..."));
        // A test passed earlier stays on show while the calibration is open, whereas
        // SequentialSteps shows its test as idle in that case.
        if (d.m_nTestProgress > 7) {
            DrawBox(p, kTestTop, Look::Done, N_("Test H8 - OK"));
            c.SetText(res::id::kReTest, N_("ReTest"));
        } else {
            DrawBox(p, kTestTop, Look::Idle, N_("Test H8"));
            c.SetText(res::id::kReTest, N_("Skip"));
        }
    }
}

}  // namespace

// Draws the fine-tune box and sets the Apply button, which do not depend on the mode, then leaves
// the other two boxes to the steps of the current mode.
void StepBoxes(CZentraGearShiftDlg& d, PanelPainter& p) {
    if (d.m_bTuneEdited) {
        DrawBox(p, kFineTuneTop, Look::Awaiting, N_("Fine-Tune"));
    } else if (d.m_bTuneSaved) {
        DrawBox(p, kFineTuneTop, Look::Done, N_("Fine-Tune Saved"));
    } else {
        DrawBox(p, kFineTuneTop, Look::Idle, N_("Fine-Tune"));
    }
    // Reaching fine-tuning in either mode is enough. The steps are read before the mode's function
    // below sets them, so this uses the step as it stood when the call began.
    const bool fineTuneStep = d.H8Step() >= STEP_H8_FINE_TUNE || d.SeqStep() >= STEP_SEQ_FINE_TUNE;
    // Apply also needs edited values; with nothing edited it is disabled even in the fine-tune
    // step.
    d.m_ports.controls.Enable(res::id::kApply, fineTuneStep && d.m_bTuneEdited);

    if (d.SequentialMode()) {
        SequentialSteps(d, p);
    } else {
        H8Steps(d, p);
    }
}

// Draws the tiles and then advances the gate test. The tiles show the progress from before that
// advance, so a change made by it appears with the next call.
void GateTiles(CZentraGearShiftDlg& d, PanelPainter& p) {
    const int count = d.m_bSkipSeq ? 8 : gates::kCount;
    // One copy of the buttons serves the tiles, the test and the stored previous state, so all
    // three agree within a call.
    const auto buttons = static_cast<std::uint32_t>(d.m_dwButtons);
    for (int i = 0; i < count; ++i) {
        const bool blinkOn = d.m_ports.clock.TimeGetTime() % 1000 < 500;
        const Rgb brush = gates::TileBrush(i, d.SequentialMode(), buttons, d.m_nTestLine,
                                           d.m_nTestProgress, blinkOn);
        const gates::Place at = gates::TilePlace(i);
        p.Box(at.left, at.top, kTileSize, kTileSize, brush, palette::kWhite, gates::TileLabel(i));
    }
    gates::Step(d.m_nTestProgress, d.m_nTestLine, buttons, d.m_dwPrevButtons);
    // Must follow Step, which compares these buttons with the previous ones; stored earlier, both
    // would be equal and no change could be seen.
    d.m_dwPrevButtons = buttons;
}

}  // namespace korvex::panel
