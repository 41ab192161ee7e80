#pragma once
// The sequential calibration's measurement: the lever's travel (lowest and
// highest row seen, and the row now) and where it rests between the two
// ends. Two seconds of rest in the middle give the two boundaries.
#include <array>
#include <cstdint>

namespace korvex {

class SequentialTravel {
public:
    struct Outcome {
        bool calibrated = false;
        std::array<int, 2> bounds{};  // down, up
    };

    // One lever position at the given time. boundsKnown: the boundaries are
    // measured already, so no rest position is taken and none completes.
    Outcome Take(int x, int y, std::uint32_t now, bool boundsKnown);

    // The travel is measured again from nothing (the rest position stays).
    void Restart() {
        m_nSeqMin = 9999;
        m_nSeqMax = -9999;
        m_nSeqY = 0;
    }

    int Min() const { return m_nSeqMin; }
    int Max() const { return m_nSeqMax; }
    int Y() const { return m_nSeqY; }
    int RestX() const { return m_nSeqRestX; }
    int RestY() const { return m_nSeqRestY; }

    // Puts the measurement in a given state (tests, fuzz inputs).
    void SetTravel(int min, int max, int y) {
        m_nSeqMin = min;
        m_nSeqMax = max;
        m_nSeqY = y;
    }
    void SetRest(int x, int y, std::uint32_t time) {
        m_nSeqRestX = x;
        m_nSeqRestY = y;
        m_dwSeqRestTime = time;
    }

private:
    int m_nSeqMin = 9999;
    int m_nSeqMax = -9999;
    int m_nSeqY = 0;
    int m_nSeqRestX = 0;
    int m_nSeqRestY = 0;
    std::uint32_t m_dwSeqRestTime = 0;
};

}  // namespace korvex
