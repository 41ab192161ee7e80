#pragma once
// The lever as the last status report gave it: the buttons word (gates in
// the low bits, the mode switch at contract::kSequentialModeBit) and the
// position.
#include <cstdint>

#include "link/shifter_contract.h"

namespace korvex {

class LeverState {
public:
    int Buttons() const { return m_dwButtons; }
    bool SequentialMode() const { return (m_dwButtons & contract::kSequentialModeBit) != 0; }
    int X() const { return m_nLastX; }
    int Y() const { return m_nLastY; }
    void SetButtons(int buttons) { m_dwButtons = buttons; }
    void SetPosition(int x, int y) {
        m_nLastX = x;
        m_nLastY = y;
    }

private:
    int m_dwButtons = 0;
    int m_nLastX = 0;
    int m_nLastY = 0;
};

}  // namespace korvex
