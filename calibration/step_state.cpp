/*
 * Edits the packed step word one byte at a time and keeps the gate test's progress and pass
 * counts. The serial byte gates both step setters, so SetSerialState decides whether a later
 * SetSeq or SetH8 takes effect. The test methods share one progress index and one pass array,
 * which GateStep hands to gates::Step.
 */
#include "calibration/step_state.h"

#include "calibration/gate_test.h"

namespace korvex {

namespace {
constexpr std::uint32_t kSerialShift = 0;
constexpr std::uint32_t kSeqShift = 8;
constexpr std::uint32_t kH8Shift = 16;

std::uint32_t WithByte(std::uint32_t word, std::uint32_t shift, std::uint8_t value) {
    return (word & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value) << shift);
}
// Byte 3 is never set.
std::uint32_t WithoutMark(std::uint32_t word) { return word & 0x00FFFFFFu; }
}  // namespace

void StepState::SetSeq(std::uint8_t v) {
    if (SerialByte() != SERIAL_STATE_BLANK) {
        // From 0x000B0004, SetSeq(7) gives 0x00000704; from 0x000C0004 the H8 test step survives,
        // giving 0x000C0704.
        if (H8Step() == STEP_H8_CALIBRATION) m_dwStepStates = WithByte(m_dwStepStates, kH8Shift, 0);
        m_dwStepStates = WithByte(m_dwStepStates, kSeqShift, v);
    }
    m_dwStepStates = WithoutMark(m_dwStepStates);
}

void StepState::SetH8(std::uint8_t v) {
    if (SerialByte() != SERIAL_STATE_BLANK) {
        if (SeqStep() == STEP_SEQ_CALIBRATION) {
            m_dwStepStates = WithByte(m_dwStepStates, kSeqShift, 0);
        }
        m_dwStepStates = WithByte(m_dwStepStates, kH8Shift, v);
    }
    // Runs for a blank serial too, so a byte 3 put in by SetWord is dropped even when no step
    // changes.
    m_dwStepStates = WithoutMark(m_dwStepStates);
}

void StepState::SetSerialState(std::uint8_t state) {
    m_dwStepStates = WithoutMark(WithByte(m_dwStepStates, kSerialShift, state));
}

void StepState::ResetTestProgress() {
    m_nTestProgress = -1;
    m_nTestLine.fill(0);
}

void StepState::RestartTest(bool sequential) {
    m_nTestLine.fill(0);
    m_nTestProgress = sequential ? 8 : 0;
}

void StepState::PassTest(bool sequential) {
    if (sequential) {
        m_nTestLine[8] = 2;
        m_nTestLine[9] = 2;
        m_nTestProgress = 10;
    } else {
        for (int i = 0; i < 8; ++i) m_nTestLine[static_cast<std::size_t>(i)] = 2;
        // A sequential RestartTest also starts at 8, so progress alone does not tell the modes
        // apart.
        m_nTestProgress = 8;
    }
}

void StepState::GateStep(std::uint32_t buttons, std::uint32_t previousButtons) {
    gates::Step(m_nTestProgress, m_nTestLine, buttons, previousButtons);
}

}  // namespace korvex
