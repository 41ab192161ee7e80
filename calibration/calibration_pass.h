#pragma once
// The lever's passes through the eight H8 gates while the calibration has no
// sample yet, for the status line: a pass has ended once every gate was
// engaged and the lever is back in neutral (so the last gate's sample has
// had its moment), and a gain change during it starts the measuring over,
// which tells why such a pass gave no sample.
#include <cstdint>

namespace korvex {

class CalibrationPass {
public:
    // A new calibration run: no pass yet.
    void Reset() { *this = CalibrationPass{}; }
    // The gate bits of a status report (bit i: gate i; 0..6 gears, 7 reverse).
    void See(std::uint32_t buttons) {
        const std::uint32_t gates = buttons & kAllGates;
        m_seen |= gates;
        if (m_seen != kAllGates || gates != 0) return;
        ++m_ended;
        m_lastGainChanged = m_gainChanged;
        m_seen = 0;
        m_gainChanged = false;
    }
    // The zones the map shows so far: with all eight placed, every gear was
    // reached, whatever gate bits the shifter reported at a calibration
    // gain its own zones were not made for.
    void SeeZones(int placed) {
        if (placed >= 8) m_seen = kAllGates;
    }
    // The gain changed: what this pass measured so far is dropped.
    void GainChanged() { m_gainChanged = true; }
    int Ended() const { return m_ended; }
    // Whether the gain changed during the last pass that ended.
    bool LastGainChanged() const { return m_lastGainChanged; }

private:
    static constexpr std::uint32_t kAllGates = 0xFF;
    std::uint32_t m_seen = 0;
    int m_ended = 0;
    bool m_gainChanged = false;
    bool m_lastGainChanged = false;
};

}  // namespace korvex
