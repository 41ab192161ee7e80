#include "link/tune_limits.h"

#include <algorithm>
#include <string>

#include "i18n/translate.h"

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
constexpr const char* kH8LineNames[kH8TuneLines] = {
    N_("boundary 6-R"), N_("boundary 4-6"), N_("boundary 2-4"), N_("boundary 5-7"),
    N_("boundary 3-5"), N_("boundary 1-3"), N_("even limit"),   N_("odd limit")};

// The line, its value and the rule it breaks, with its neighbours' values,
// in the user's language (a terminal action prints it).
std::string H8Broken(const std::array<int, 8>& tune, int line) {
    using i18n::Format;
    using i18n::Tr;
    auto value = [&tune](int l) { return tune[H8LineValueIndex(l)]; };
    auto name = [](int l) { return Tr(kH8LineNames[l]); };
    const int v = value(line);
    if (line == 6) {
        return Format(Tr(N_("%s is %d, where the fine-tune keeps it at least 10 and at least 10 "
                            "below the %s (%d)")),
                      name(6), v, name(7), value(7));
    }
    if (line == 7) {
        return Format(Tr(N_("%s is %d, where the fine-tune keeps it at most 245 and at least 10 "
                            "above the %s (%d)")),
                      name(7), v, name(6), value(6));
    }
    const int inChain = line % 3;
    if (inChain == 0) {
        return Format(Tr(N_("%s is %d, where the fine-tune keeps it at least 10 and at least 10 "
                            "below %s (%d)")),
                      name(line), v, name(line + 1), value(line + 1));
    }
    if (inChain == 1) {
        return Format(Tr(N_("%s is %d, where the fine-tune keeps it at least 10 above %s (%d) and "
                            "at least 10 below %s (%d)")),
                      name(line), v, name(line - 1), value(line - 1), name(line + 1),
                      value(line + 1));
    }
    return Format(Tr(N_("%s is %d, where the fine-tune keeps it at least 10 above %s (%d) and at "
                        "most 245")),
                  name(line), v, name(line - 1), value(line - 1));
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
        broken += H8Broken(tune, line);
    }
    return broken;
}

std::string BrokenSequentialRule(const std::array<int, 2>& bounds) {
    using i18n::Format;
    using i18n::Tr;
    for (int line = 0; line < kSeqTuneLines; ++line) {
        std::array<int, 2> limited = bounds;
        LimitSequentialLine(limited, line);
        if (limited == bounds) continue;
        if (line == 0) {
            return Format(Tr(N_("sequential down is %d, where the fine-tune keeps it at most 245 "
                                "and at least 10 above up (%d)")),
                          bounds[0], bounds[1]);
        }
        return Format(Tr(N_("sequential up is %d, where the fine-tune keeps it at least 10 and at "
                            "least 10 below down (%d)")),
                      bounds[1], bounds[0]);
    }
    return {};
}

}  // namespace korvex
