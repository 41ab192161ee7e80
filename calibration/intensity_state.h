#pragma once
// The shifter's gain as reported, the intensity the program set for its
// calibration, and the times that pace both: a gain change is let settle, an
// intensity change is waited out before the next, and reports right after
// the link starts are skipped.
#include <cstdint>

namespace korvex {

class IntensityState {
public:
    // The live gain of the last status report; 9999 before the first.
    int Gain() const { return m_gain; }
    void SetGain(int gain) { m_gain = gain; }
    int Intensity() const { return m_nIntensity; }
    void SetIntensity(int intensity) { m_nIntensity = intensity; }
    // When the intensity was last set (clock ms).
    std::uint32_t IntensityTime() const { return m_dwIntensityTime; }
    void SetIntensityTime(std::uint32_t ms) { m_dwIntensityTime = ms; }
    // Until when a gain change settles (clock ms), 0 none.
    std::uint32_t GainSettleTime() const { return m_dwGainSettleTime; }
    void SetGainSettleTime(std::uint32_t ms) { m_dwGainSettleTime = ms; }
    // How long reports are skipped after the link starts (ms).
    std::uint32_t SkipWindow() const { return m_dwSkipWindow; }
    void SetSkipWindow(std::uint32_t ms) { m_dwSkipWindow = ms; }

private:
    int m_gain = 9999;
    int m_nIntensity = 0;
    std::uint32_t m_dwIntensityTime = 0;
    std::uint32_t m_dwGainSettleTime = 0;
    std::uint32_t m_dwSkipWindow = 600;
};

}  // namespace korvex
