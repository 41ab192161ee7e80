#include "zones/tune_limits.h"

#include <algorithm>
#include <string>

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

namespace {

// Names of the H8 lines, by line: boundaries 6-R, 4-6, 2-4, 5-7, 3-5, 1-3,
// then the even and the odd limit.
constexpr const char* kH8LineNames[kH8TuneLines] = {"boundary 6-R", "boundary 4-6", "boundary 2-4",
                                                    "boundary 5-7", "boundary 3-5", "boundary 1-3",
                                                    "even limit",   "odd limit"};

std::string Named(const char* name, int value) {
    return std::string(name) + " (" + std::to_string(value) + ")";
}

// The rule a line keeps, with its neighbours' values.
std::string H8Rule(const std::array<int, 8>& tune, int line) {
    auto value = [&tune](int l) { return tune[H8LineValueIndex(l)]; };
    if (line == 6) return "at least 10 and at least 10 below the " + Named("odd limit", value(7));
    if (line == 7) return "at most 245 and at least 10 above the " + Named("even limit", value(6));
    const int inChain = line % 3;
    std::string rule;
    if (inChain == 0) rule = "at least 10";
    if (inChain > 0) rule = "at least 10 above " + Named(kH8LineNames[line - 1], value(line - 1));
    if (inChain < 2)
        rule += " and at least 10 below " + Named(kH8LineNames[line + 1], value(line + 1));
    if (inChain == 2) rule += " and at most 245";
    return rule;
}

}  // namespace

std::string BrokenH8TuneRule(const std::array<int, 8>& tune) {
    // The rules are those the drag applies: a line breaks them exactly when
    // the drag's limiting would move it. Every such line is named, so a typo
    // in one value shows beside the neighbour it upsets.
    std::string broken;
    for (int line = 0; line < kH8TuneLines; ++line) {
        std::array<int, 8> limited = tune;
        LimitH8Line(limited, line);
        if (limited == tune) continue;
        if (!broken.empty()) broken += "; ";
        broken += std::string(kH8LineNames[line]) + " is " +
                  std::to_string(tune[H8LineValueIndex(line)]) + ", where the fine-tune keeps it " +
                  H8Rule(tune, line);
    }
    return broken;
}

std::string BrokenSequentialRule(const std::array<int, 2>& bounds) {
    for (int line = 0; line < kSeqTuneLines; ++line) {
        std::array<int, 2> limited = bounds;
        LimitSequentialLine(limited, line);
        if (limited == bounds) continue;
        if (line == 0) {
            return "sequential down is " + std::to_string(bounds[0]) +
                   ", where the fine-tune keeps it at most 245 and at least 10 above " +
                   Named("up", bounds[1]);
        }
        return "sequential up is " + std::to_string(bounds[1]) +
               ", where the fine-tune keeps it at least 10 and at least 10 below " +
               Named("down", bounds[0]);
    }
    return {};
}

}  // namespace korvex
