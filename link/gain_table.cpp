#include "link/gain_table.h"

#include <array>
#include <cstdio>
#include <string>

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

std::string GainLabelText(int code, const ProductFacts& product) {
    if (product.gainCodes == GainCodes::Plain) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, N_("Gain: %d"), code);
        return buffer;
    }
    // The tick asks with every report it handles: each row's text is
    // formatted once (a fraction costs far more to format than to copy).
    static const std::array<std::string, kGainRows> kTexts = [] {
        std::array<std::string, kGainRows> texts;
        for (std::size_t row = 0; row < texts.size(); ++row) {
            char line[64];
            std::snprintf(line, sizeof line, N_("Gain: %.1f %%"), kGainTable[row].percent);
            texts[row] = line;
        }
        return texts;
    }();
    const int row = GainRowOfCode(code);
    if (row < 0) return N_("Gain: n/a");
    return kTexts[static_cast<std::size_t>(row)];
}

}  // namespace korvex
