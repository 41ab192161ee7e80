// The step state word: set step and the serial byte update.
//   byte 0 serial byte, byte 1 sequential step, byte 2 H8 step, byte 3 mark (0)
#include "display/panel_places.h"
#include "display/step_tiles.h"
#include "shell/gear_shift_dlg.h"
#include "shell/serial_text.h"
#include "zones/step_tile_choice.h"

namespace korvex {

namespace {
constexpr std::uint32_t kSerialShift = 0;
constexpr std::uint32_t kSeqShift = 8;
constexpr std::uint32_t kH8Shift = 16;

std::uint32_t WithByte(std::uint32_t word, std::uint32_t shift, std::uint8_t value) {
    return (word & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value) << shift);
}
std::uint32_t WithoutMark(std::uint32_t word) { return word & 0x00FFFFFFu; }
}  // namespace

void CZentraGearShiftDlg::SetStepSeq(std::uint8_t v) {
    if (!m_bDeviceFound) {
        m_dwStepStates = 0;
        return;
    }
    // A shifter without a serial number stays where it is.
    if (SerialByte() != SERIAL_STATE_BLANK) {
        // The other mode loses only a calibration step it had not finished.
        if (H8Step() == STEP_H8_CALIBRATION) m_dwStepStates = WithByte(m_dwStepStates, kH8Shift, 0);
        m_dwStepStates = WithByte(m_dwStepStates, kSeqShift, v);
    }
    m_dwStepStates = WithoutMark(m_dwStepStates);
    ShowStepTiles();
}

void CZentraGearShiftDlg::SetStepH8(std::uint8_t v) {
    if (!m_bDeviceFound) {
        m_dwStepStates = 0;
        return;
    }
    if (SerialByte() != SERIAL_STATE_BLANK) {
        if (SeqStep() == STEP_SEQ_CALIBRATION) {
            m_dwStepStates = WithByte(m_dwStepStates, kSeqShift, 0);
        }
        m_dwStepStates = WithByte(m_dwStepStates, kH8Shift, v);
    }
    m_dwStepStates = WithoutMark(m_dwStepStates);
    ShowStepTiles();
}

void CZentraGearShiftDlg::UpdateSerialByte(std::uint32_t serial) {
    if (!m_bDeviceFound) {
        m_dwStepStates = 0;
        return;
    }
    const std::uint8_t state = SerialBlank(serial) ? SERIAL_STATE_BLANK : SERIAL_STATE_PRESENT;
    m_dwStepStates = WithoutMark(WithByte(m_dwStepStates, kSerialShift, state));
    ShowStepTiles();
}

// The display calls SetStepSeq or SetStepH8 on every tick: the pictures are
// copied again only when the step word or the mode changed what they are.
void CZentraGearShiftDlg::ShowStepTiles() {
    const std::array<int, 3> ids = ChooseStepPictures(m_dwStepStates, m_dwButtons);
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
                            ChooseStepPictures(m_dwStepStates, m_dwButtons), m_dScaleX, m_dScaleY);
    m_ports.window.SurfaceChanged();
}

void CZentraGearShiftDlg::ForgetStepTiles() {
    for (int t = 0; t < 3; ++t) {
        m_display.shown.Forget(panel::StepPicturePlace(t, m_dScaleX, m_dScaleY));
    }
}

}  // namespace korvex
