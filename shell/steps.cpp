// The step state word: set step and the serial byte update.
//   byte 0 serial byte, byte 1 sequential step, byte 2 H8 step, byte 3 mark (0)
#include "shell/gear_shift_dlg.h"
#include "shell/serial_text.h"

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
    DrawStepTiles();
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
    DrawStepTiles();
}

void CZentraGearShiftDlg::UpdateSerialByte(std::uint32_t serial) {
    if (!m_bDeviceFound) {
        m_dwStepStates = 0;
        return;
    }
    const std::uint8_t state = SerialBlank(serial) ? SERIAL_STATE_BLANK : SERIAL_STATE_PRESENT;
    m_dwStepStates = WithoutMark(WithByte(m_dwStepStates, kSerialShift, state));
    DrawStepTiles();
}

}  // namespace korvex
