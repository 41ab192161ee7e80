#pragma once
// Where the user is in Calibration, Test and Fine-tune: the step state word
// (byte 0 serial state, byte 1 sequential step, byte 2 H8 step), the gate
// test's progress and passes, and whether the stored calibration was taken
// instead of a new one (Skip of the calibration).
#include <array>
#include <cstdint>

#include "calibration/step_word.h"

namespace korvex {

class StepState {
public:
    std::uint32_t Word() const { return m_dwStepStates; }
    std::uint8_t SerialByte() const { return SerialByteOf(m_dwStepStates); }
    std::uint8_t SeqStep() const { return SeqStepOf(m_dwStepStates); }
    std::uint8_t H8Step() const { return H8StepOf(m_dwStepStates); }

    // No shifter, or a mode change: no step at all.
    void Clear() { m_dwStepStates = 0; }
    // The step of one mode. A shifter without a serial number stays where it
    // is; the other mode loses only a calibration step it had not finished.
    void SetSeq(std::uint8_t v);
    void SetH8(std::uint8_t v);
    // SERIAL_STATE_BLANK or SERIAL_STATE_PRESENT.
    void SetSerialState(std::uint8_t state);
    // The word as a whole, as a test or the fuzz harness puts it.
    void SetWord(std::uint32_t word) { m_dwStepStates = word; }

    // The gate test: -1 before it starts, then the gate being tested (0..7
    // the H8 gates, 8 and 9 the sequential ends), 10 past the sequential
    // ends; each line counts its passes (2 = passed).
    int TestProgress() const { return m_nTestProgress; }
    const std::array<int, 10>& TestLines() const { return m_nTestLine; }
    void SetTestProgress(int progress) { m_nTestProgress = progress; }
    void SetTestLine(int line, int passes) {
        m_nTestLine.at(static_cast<std::size_t>(line)) = passes;
    }
    // Nothing tested: progress -1, no passes.
    void ResetTestProgress();
    // No passes; the test starts again at the mode's first gate.
    void RestartTest(bool sequential);
    // Skip of the test: the mode's gates count as passed.
    void PassTest(bool sequential);
    void ClearTestLines() { m_nTestLine.fill(0); }
    void FillTestLines(int passes) { m_nTestLine.fill(passes); }
    void SetTestLines(const std::array<int, 10>& lines) { m_nTestLine = lines; }
    // One step of the gate test on a status report's buttons.
    void GateStep(std::uint32_t buttons, std::uint32_t previousButtons);

    bool Adjust() const { return m_bAdjust; }
    void SetAdjust(bool adjust) { m_bAdjust = adjust; }

private:
    std::uint32_t m_dwStepStates = 0;
    std::array<int, 10> m_nTestLine{};
    int m_nTestProgress = 0;
    bool m_bAdjust = false;
};

}  // namespace korvex
