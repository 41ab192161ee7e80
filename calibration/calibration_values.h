#pragma once
// The calibration value set the dialog works on: the eight H8 limits in the
// shifter's order, the same limits in the order the fine-tune lines show
// them, and the two sequential boundaries. A value of 0 in the first place of
// the tune or the boundaries means "not measured yet".
#include <array>
#include <cstddef>

namespace korvex {

class CalibrationValues {
public:
    using Limits = std::array<int, 8>;
    using Bounds = std::array<int, 2>;

    const Limits& Calib() const { return m_nCalib; }  // device order
    const Limits& Tune() const { return m_nTune; }    // tune order
    const Bounds& SeqBound() const { return m_nSeqBound; }

    void SetCalib(const Limits& values) { m_nCalib = values; }
    void SetTune(const Limits& values) { m_nTune = values; }
    void SetSeqBound(const Bounds& values) { m_nSeqBound = values; }
    void SetCalib(int i, int value) { m_nCalib.at(static_cast<std::size_t>(i)) = value; }
    void SetTune(int i, int value) { m_nTune.at(static_cast<std::size_t>(i)) = value; }
    void SetSeqBound(int i, int value) { m_nSeqBound.at(static_cast<std::size_t>(i)) = value; }

    // The fine-tune editor and the H8 sampler write the values in place.
    Limits& EditCalib() { return m_nCalib; }
    Limits& EditTune() { return m_nTune; }
    Bounds& EditSeqBound() { return m_nSeqBound; }

    // The H8 limits and the sequential boundaries must be measured again.
    void ForgetMeasured() {
        m_nTune[0] = 0;
        m_nSeqBound[0] = 0;
    }

private:
    Limits m_nCalib{};
    Limits m_nTune{};
    Bounds m_nSeqBound{};
};

}  // namespace korvex
