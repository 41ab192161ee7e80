/*
 * Turns a shifter's raw numbers into words for the terminal: the product's name, the firmware
 * version and the first value in which two stored sets differ. It keeps no state and queues no
 * commands.
 */
#include "session/shifter_values.h"

#include "link/serial_text.h"

namespace korvex::session {

std::string_view ProductName(std::uint16_t productId) { return FactsOfProduct(productId).name; }

std::string FirmwareText(int version) {
    // Each half is masked to one byte and printed without padding: 258 (0x0102) gives "1.2", 266
    // (0x010A) gives "1.10".
    return std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

namespace {
std::string Diff(const std::string& name, int expected, int actual) {
    return name + " is " + std::to_string(actual) + ", expected " + std::to_string(expected);
}
}  // namespace

std::string DifferenceText(const StoredSet& e, const StoredSet& a) {
    const std::optional<StoredDifference> d = FirstDifference(e, a);
    if (!d) return {};
    switch (d->part) {
        case stored::kH8:
            return Diff("h8." + std::string(kH8ValueNames[d->index]), d->expected, d->actual);
        case stored::kSequential:
            return Diff("sequential." + std::string(kSeqValueNames[d->index]), d->expected,
                        d->actual);
        case stored::kH8Gain:
            return Diff("gains.h8", d->expected, d->actual);
        case stored::kSequentialGain:
            return Diff("gains.sequential", d->expected, d->actual);
        // Whatever part has no case above is worded as the analog mode, nonzero being "on"; a new
        // stored part therefore needs its own case.
        default:
            return std::string("analog_mode is ") + (d->actual ? "on" : "off") + ", expected " +
                   (d->expected ? "on" : "off");
    }
}

}  // namespace korvex::session
