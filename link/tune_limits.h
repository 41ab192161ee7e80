#pragma once
// The order and range rules of the calibration values, as the fine-tune lines
// keep them and a restore judges a file by them. Only the named line's value
// changes; its neighbours never move.
#include <array>
#include <string>

namespace korvex {

// Which lines the mouse edits.
enum class TuneStep { None, Sequential, H8 };

// Lines of the H8 step: 0..5 boundaries 6-R, 4-6, 2-4, 5-7, 3-5, 1-3 (two
// ascending chains of three), 6 the even limit, 7 the odd limit.
constexpr int kH8TuneLines = 8;
// Lines of the sequential step: 0 down, 1 up.
constexpr int kSeqTuneLines = 2;

// Index into the tune-order values (even limit, odd limit, 6-R, 4-6, 2-4, 5-7,
// 3-5, 1-3) of an H8 line.
constexpr int H8LineValueIndex(int line) { return line < 6 ? line + 2 : line - 6; }

constexpr int TuneLineCount(TuneStep step) {
    return step == TuneStep::Sequential ? kSeqTuneLines : (step == TuneStep::H8 ? kH8TuneLines : 0);
}

// Lines 6 and 7 of the H8 step (the two limits) are horizontal: they follow
// the pointer's rows; all others its columns.
constexpr bool Horizontal(TuneStep step, int line) { return step == TuneStep::H8 && line >= 6; }

// Chains: gaps of 10 to the neighbours inside 10..245, the bound applied last.
// Limits: the bound first, then a gap of 10 to the other limit, which wins.
void LimitH8Line(std::array<int, 8>& tune, int line);

// Down at most 245 and then at least up + 10; up at least 10 and then at most
// down - 10 (the gap wins).
void LimitSequentialLine(std::array<int, 2>& bounds, int line);

// Every H8 line (tune order) that the fine-tune rules above would move, in
// words naming the line, its value and the rule with its neighbours' values;
// empty when every line stands where the rules keep it. A set the
// window could store passes; one it could never store does not.
std::string BrokenH8TuneRule(const std::array<int, 8>& tune);
// The first sequential boundary (down, up) the rules would move, likewise.
std::string BrokenSequentialRule(const std::array<int, 2>& bounds);

}  // namespace korvex
