/*
 * Checks a calibration file's values in a fixed order, H8 lines, sequential boundaries, then gain
 * codes, and returns at the first broken rule, so later faults stay unreported until earlier ones
 * are mended.
 */
#include "cli/restore_rules.h"

#include <string>

#include "i18n/translate.h"
#include "link/calibration_order.h"
#include "link/gain_table.h"
#include "link/product_facts.h"
#include "link/tune_limits.h"

namespace korvex::cli {

std::string BrokenRestoreRule(const CalibrationFile& file) {
    const StoredSet& v = file.values;
    if (std::string why = BrokenH8TuneRule(TuneFromDevice(v.h8)); !why.empty()) {
        return i18n::Format(i18n::Tr(N_("H8 %s")), why.c_str());
    }
    if (std::string why = BrokenSequentialRule(v.sequential); !why.empty()) return why;
    // The product id in the file decides this; without a gain table, any gain passes here.
    if (FactsOfProduct(file.productId).gainCodes == GainCodes::Table) {
        for (const auto& [name, code] :
             {std::pair{"gains.h8", v.h8Gain}, std::pair{"gains.sequential", v.sequentialGain}}) {
            // Row 0 is a match; only a negative row means no such code.
            if (GainRowOfCode(code) < 0) {
                return i18n::Format(
                    i18n::Tr(N_("%s is %d, which is not a gain code of the shifter's gain table")),
                    name, code);
            }
        }
    }
    return {};
}

}  // namespace korvex::cli
