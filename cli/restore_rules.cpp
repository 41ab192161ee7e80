#include "cli/restore_rules.h"

#include <string>

#include "link/gain_table.h"
#include "link/shifter_contract.h"
#include "shell/calibration_order.h"
#include "zones/tune_limits.h"

namespace korvex::cli {

std::string BrokenRestoreRule(const CalibrationFile& file) {
    const session::StoredSet& v = file.values;
    if (std::string why = BrokenH8TuneRule(TuneFromDevice(v.h8)); !why.empty()) return "H8 " + why;
    if (std::string why = BrokenSequentialRule(v.sequential); !why.empty()) return why;
    if (file.productId != contract::kAlternativeProductId) {
        for (const auto& [name, code] :
             {std::pair{"gains.h8", v.h8Gain}, std::pair{"gains.sequential", v.sequentialGain}}) {
            if (GainRowOfCode(code) < 0) {
                return std::string(name) + " is " + std::to_string(code) +
                       ", which is not a gain code of the shifter's gain table";
            }
        }
    }
    return {};
}

}  // namespace korvex::cli
