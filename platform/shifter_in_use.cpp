/*
 * Builds the refusal text from what is known of the holder: nothing, a process id, or id and name.
 */
#include "platform/shifter_in_use.h"

namespace korvex {

std::string InUseMessage(const std::string& path, std::optional<long> holder,
                         const std::string& holderName) {
    std::string text = "The shifter at " + path + " is in use by ";
    // Without a process id, holderName is left out even when it is set.
    if (!holder) return text + "another program";
    const std::string pid = std::to_string(*holder);
    if (holderName == "korvex-tool") return text + "another korvex-tool (process " + pid + ")";
    if (holderName.empty()) return text + "another program (process " + pid + ")";
    return text + "another program (" + holderName + ", process " + pid + ")";
}

}  // namespace korvex
