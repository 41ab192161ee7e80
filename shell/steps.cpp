// The step state word: set step and the serial byte update.
#include "display/panel_places.h"
#include "display/step_tiles.h"
#include "link/serial_text.h"
#include "shell/gear_shift_dlg.h"
#include "zones/step_tile_choice.h"

namespace korvex {

void CZentraGearShiftDlg::SetStepSeq(std::uint8_t v) {
    Apply(m_calibrator.SetStepSeq(v, m_shifter.Found()));
}

void CZentraGearShiftDlg::SetStepH8(std::uint8_t v) {
    Apply(m_calibrator.SetStepH8(v, m_shifter.Found()));
}

void CZentraGearShiftDlg::UpdateSerialByte(std::uint32_t serial) {
    Apply(m_calibrator.OnSerialNumber(SerialBlank(serial), m_shifter.Found()));
}

// The display calls SetStepSeq or SetStepH8 on every tick: the pictures are
// copied again only when the step word or the mode changed what they are.
void CZentraGearShiftDlg::ShowStepTiles() {
    ShowStepTiles(m_calibrator.Steps().Word(), m_calibrator.Lever().Buttons());
}

void CZentraGearShiftDlg::ShowStepTiles(std::uint32_t word, int buttons) {
    const std::array<int, 3> ids = ChooseStepPictures(word, buttons);
    ShownPlaces& shown = m_display.shown;
    shown.Follow(m_ports.window.ClientSurface());
    bool showing = true;
    for (int t = 0; t < 3; ++t) {
        showing = showing && shown.Shows(panel::StepPicturePlace(t, m_dScaleX, m_dScaleY),
                                         ShownPlaces::PictureKey(ids[t]));
    }
    if (showing) return;
    DrawStepTiles(word, buttons);
    for (int t = 0; t < 3; ++t) {
        shown.Put(panel::StepPicturePlace(t, m_dScaleX, m_dScaleY),
                  ShownPlaces::PictureKey(ids[t]));
    }
}

void CZentraGearShiftDlg::DrawStepTiles() {
    DrawStepTiles(m_calibrator.Steps().Word(), m_calibrator.Lever().Buttons());
}

void CZentraGearShiftDlg::DrawStepTiles(std::uint32_t word, int buttons) {
    panel::DrawStepPictures(m_ports.window.ClientSurface(), m_stepTiles,
                            ChooseStepPictures(word, buttons), m_dScaleX, m_dScaleY);
    m_ports.window.SurfaceChanged();
}

void CZentraGearShiftDlg::ForgetStepTiles() {
    for (int t = 0; t < 3; ++t) {
        m_display.shown.Forget(panel::StepPicturePlace(t, m_dScaleX, m_dScaleY));
    }
}

}  // namespace korvex
