// The step state word: set step and the serial byte update.
#include "display/panel_places.h"
#include "display/step_tiles.h"
#include "link/serial_text.h"
#include "shell/gear_shift_dlg.h"
#include "zones/step_tile_choice.h"

namespace korvex {

void CZentraGearShiftDlg::SetStepSeq(std::uint8_t v) {
    if (!m_shifter.Found()) {
        m_steps.Clear();
        return;
    }
    m_steps.SetSeq(v);
    ShowStepTiles();
}

void CZentraGearShiftDlg::SetStepH8(std::uint8_t v) {
    if (!m_shifter.Found()) {
        m_steps.Clear();
        return;
    }
    m_steps.SetH8(v);
    ShowStepTiles();
}

void CZentraGearShiftDlg::UpdateSerialByte(std::uint32_t serial) {
    if (!m_shifter.Found()) {
        m_steps.Clear();
        return;
    }
    m_steps.SetSerialState(SerialBlank(serial) ? SERIAL_STATE_BLANK : SERIAL_STATE_PRESENT);
    ShowStepTiles();
}

// The display calls SetStepSeq or SetStepH8 on every tick: the pictures are
// copied again only when the step word or the mode changed what they are.
void CZentraGearShiftDlg::ShowStepTiles() {
    const std::array<int, 3> ids = ChooseStepPictures(m_steps.Word(), m_lever.Buttons());
    ShownPlaces& shown = m_display.shown;
    shown.Follow(m_ports.window.ClientSurface());
    bool showing = true;
    for (int t = 0; t < 3; ++t) {
        showing = showing && shown.Shows(panel::StepPicturePlace(t, m_dScaleX, m_dScaleY),
                                         ShownPlaces::PictureKey(ids[t]));
    }
    if (showing) return;
    DrawStepTiles();
    for (int t = 0; t < 3; ++t) {
        shown.Put(panel::StepPicturePlace(t, m_dScaleX, m_dScaleY),
                  ShownPlaces::PictureKey(ids[t]));
    }
}

void CZentraGearShiftDlg::DrawStepTiles() {
    panel::DrawStepPictures(m_ports.window.ClientSurface(), m_stepTiles,
                            ChooseStepPictures(m_steps.Word(), m_lever.Buttons()), m_dScaleX,
                            m_dScaleY);
    m_ports.window.SurfaceChanged();
}

void CZentraGearShiftDlg::ForgetStepTiles() {
    for (int t = 0; t < 3; ++t) {
        m_display.shown.Forget(panel::StepPicturePlace(t, m_dScaleX, m_dScaleY));
    }
}

}  // namespace korvex
