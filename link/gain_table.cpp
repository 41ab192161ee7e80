#include "link/gain_table.h"

#include <cstdio>

#include "i18n/translate.h"

namespace korvex {

namespace {
constexpr bool CodesUnique() {
    for (int i = 0; i < kGainRows; ++i) {
        if (GainRowOfCode(kGainTable[static_cast<std::size_t>(i)].code) != i) return false;
    }
    return true;
}
static_assert(CodesUnique(), "every gain code occurs once");
}  // namespace

std::optional<double> GainPercent(int code) {
    const int row = GainRowOfCode(code);
    if (row < 0) return std::nullopt;
    return kGainTable[static_cast<std::size_t>(row)].percent;
}

std::string GainLabelText(int code, bool alternativeProduct) {
    char buffer[260];
    if (alternativeProduct) {
        std::snprintf(buffer, sizeof buffer, N_("Gain: %d"), code);
    } else if (auto percent = GainPercent(code)) {
        std::snprintf(buffer, sizeof buffer, N_("Gain: %.1f %%"), *percent);
    } else {
        std::snprintf(buffer, sizeof buffer, N_("Gain: n/a"));
    }
    return buffer;
}

}  // namespace korvex
