#include "zones/tune_limits.h"

#include <algorithm>

namespace korvex {

void LimitH8Line(std::array<int, 8>& tune, int line) {
    if (line < 0 || line >= kH8TuneLines) return;
    if (line < 6) {
        auto b = [&tune](int k) -> int& { return tune[H8LineValueIndex(k)]; };
        // Lines 0..2 and 3..5 are separate chains: no gap across 2 and 3.
        const int inChain = line % 3;
        if (inChain > 0) b(line) = std::max(b(line), b(line - 1) + 10);
        if (inChain < 2) b(line) = std::min(b(line), b(line + 1) - 10);
        if (inChain == 0) b(line) = std::max(b(line), 10);
        if (inChain == 2) b(line) = std::min(b(line), 245);
        return;
    }
    int& even = tune[0];
    int& odd = tune[1];
    if (line == 6) {
        even = std::max(even, 10);
        even = std::min(even, odd - 10);
    } else {
        odd = std::min(odd, 245);
        odd = std::max(odd, even + 10);
    }
}

void LimitSequentialLine(std::array<int, 2>& bounds, int line) {
    int& down = bounds[0];
    int& up = bounds[1];
    if (line == 0) {
        if (down > 245) down = 245;
        if (down < up + 10) down = up + 10;
    } else if (line == 1) {
        if (up < 10) up = 10;
        if (up > down - 10) up = down - 10;
    }
}

}  // namespace korvex
