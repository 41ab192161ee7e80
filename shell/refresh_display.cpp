// RefreshDisplay: the order of work of one display call.
#include "display/overlays.h"
#include "display/palette.h"
#include "display/panel.h"
#include "platform/canvas.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {
namespace {

constexpr int kMapLeft = 20;
constexpr int kMapTop = 27;
constexpr int kMapSize = TraceMap::kSize;

}  // namespace

void CZentraGearShiftDlg::RefreshDisplay(bool force, int x, int y) {
    Controls& c = m_ports.controls;
    m_calibrator.Lever().SetPosition(x != 0 ? x : m_calibrator.Lever().X(),
                                     y != 0 ? y : m_calibrator.Lever().Y());

    c.Enable(res::id::kAdjust, LinkOpen());
    const bool valuesKnown = SequentialMode() ? m_calibrator.Values().SeqBound()[0] != 0
                                              : m_calibrator.Values().Tune()[0] != 0;
    c.Enable(res::id::kReTest, LinkOpen() && valuesKnown);

    // A paint shows the whole window afresh: nothing drawn before is relied on.
    if (force) m_display.shown.ForgetAll();
    panel::FirmwareBox(PanelTarget(), View(), force, m_nShownFirmwareVersion);

    const bool active = LinkOpen() && SerialByte() != SERIAL_STATE_BLANK &&
                        !(SeqStep() == STEP_SEQ_CALIBRATION && !SequentialMode());
    panel::PanelPainter painter(PanelTarget());

    if (!active) {
        // Blank panel: the places of the map, the tiles and the boxes go white.
        painter.Fill(kMapLeft, kMapTop, kMapSize, kMapSize, palette::kWhite);
        for (int i = 0; i < 10; ++i) {
            painter.Fill(310 + (i % 4) * 64, 40 + (i / 4) * 64, 50, 50, palette::kWhite);
        }
        // The places the three step boxes take, scaled exactly as the boxes
        // are (a fill of other rows and heights leaves a row of the
        // fine-tune box standing at some scales).
        for (int top : {317, 353, 389}) painter.Fill(305, top, 180, 28, palette::kWhite);
        c.Show(res::id::kApply, false);
        c.Show(res::id::kAdjust, false);
        c.Show(res::id::kReTest, false);
        if (!LinkOpen()) {
            c.SetText(res::id::kSerialEdit, "");
            ShowStepTiles();
        }
        m_ports.window.SurfaceChanged();
        return;
    }

    c.Show(res::id::kAdjust, true);
    c.Show(res::id::kReTest, true);
    c.Show(res::id::kApply, true);

    // The map: the gear-zone search in H8 mode, on the visited cells the trace
    // map keeps (only this thread marks the map, so they are what a copy
    // taken now would hold); then the map bitmap with its overlays, copied to
    // the window. Only the cells that changed are rebuilt, and only the areas
    // of the map that changed since the last call go to the window.
    if (!SequentialMode()) FitGearZones(m_ppTraceMap.Visited());
    if (force || !m_options.mapOnPaintOnly) DrawMap(painter, x, y);

    StepBoxes(painter);
    ShowCalibrationLabels();
    GateTiles(painter);

    SampleH8Calibration();
    m_ports.window.SurfaceChanged();
}

void CZentraGearShiftDlg::DrawMap(panel::PanelPainter& painter, int x, int y) {
    // What changed since the map was last drawn is kept by the trace map
    // until then, however many calls ago that was.
    overlay::Inputs overlays;
    overlays.sequential = SequentialMode();
    overlays.tune = m_calibrator.Values().Tune();
    overlays.seqBound = m_calibrator.Values().SeqBound();
    overlays.selLine = m_calibrator.TuneEditor().SelectedLine();
    overlays.shownColumns = canvas::Scale(kMapSize, m_dScaleX);
    overlays.shownRows = canvas::Scale(kMapSize, m_dScaleY);
    overlays.frameX = x;
    overlays.frameY = y;
    MapView::CrossHair cross;
    cross.lastX = m_calibrator.Lever().X();
    cross.lastY = m_calibrator.Lever().Y();
    cross.pen = overlay::CrossHairPen(m_ports.clock);
    cross.angleClock = m_ports.clock.TimeGetTime();
    m_display.map.Update(m_ppTraceMap, overlays, cross);
    painter.Update(m_display.map.Canvas(), ShownPlaces::kMapKey, kMapLeft, kMapTop, kMapSize,
                   kMapSize, m_display.map.Changed());
}

void CZentraGearShiftDlg::UpdateLabel(int id, const std::string& text) {
    panel::UpdateLabel(m_ports.controls, id, text);
}

void CZentraGearShiftDlg::ShowCalibrationLabels() {
    panel::CalibrationLabels(m_ports.controls, m_display.labels, View());
}

panel::PanelTarget CZentraGearShiftDlg::PanelTarget() {
    return {m_ports.window.ClientSurface(),
            m_ports.text,
            m_display,
            m_dScaleX,
            m_dScaleY,
            m_options.dpiY};
}

panel::PanelView CZentraGearShiftDlg::View() const {
    panel::PanelView v;
    v.linkOpen = LinkOpen();
    v.sequential = SequentialMode();
    v.skipSeq = m_bSkipSeq;
    v.buttons = static_cast<std::uint32_t>(m_calibrator.Lever().Buttons());
    v.lastX = m_calibrator.Lever().X();
    v.lastY = m_calibrator.Lever().Y();
    v.testLine = m_calibrator.Steps().TestLines();
    v.testProgress = m_calibrator.Steps().TestProgress();
    v.seqBound = m_calibrator.Values().SeqBound();
    v.tune = m_calibrator.Values().Tune();
    v.calibSamples = m_calibrator.Sampler().Samples();
    v.tuneEdited = m_calibrator.TuneEditor().Edited();
    v.tuneSaved = m_calibrator.TuneEditor().Saved();
    v.firmwareVersion = m_shifter.FirmwareVersion();
    return v;
}

}  // namespace korvex
