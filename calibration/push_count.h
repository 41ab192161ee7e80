#pragma once
// Counts the pushes of a sequential lever toward each end of its slot, so
// that the user sees the calibration take notice of them. The spring holds
// the lever at the axis centre, which the gain leaves where it is. A push
// counts once on its way out from the centre; the lever has to come back
// near the centre before the next one counts.
#include <array>

namespace korvex {

class PushCount {
public:
    // Y rises toward "-" and falls toward "+" (the gate rule: minus above
    // the down boundary, plus below the up boundary).
    enum End { kMinus = 0, kPlus = 1 };

    // Starts over with no pushes; a lever out at an end then is counted only
    // on its next way out.
    void Restart(int y);
    void See(int y);
    int Pushes(End end) const { return m_pushes[end]; }

private:
    static constexpr int kCentre = 128;
    static constexpr int kOut = 20;   // further than this from the centre is a push
    static constexpr int kBack = 10;  // nearer than this is back at the centre

    static int OutToward(int y);  // the end y lies out toward, -1 for none

    int m_out = -1;  // the end the lever is out toward, -1 when back
    std::array<int, 2> m_pushes{};
};

}  // namespace korvex
