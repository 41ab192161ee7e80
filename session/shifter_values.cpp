#include "session/shifter_values.h"

#include "shell/serial_text.h"

namespace korvex::session {

std::string_view ProductName(std::uint16_t productId) { return FactsOfProduct(productId).name; }

std::string FirmwareText(int version) {
    return std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

std::string SerialDisplay(std::optional<std::uint32_t> serial) {
    if (!serial) return "(not read)";
    if (SerialBlank(*serial)) return "(none)";
    return SerialText(*serial);
}

namespace {
std::string Diff(const std::string& name, int expected, int actual) {
    return name + " is " + std::to_string(actual) + ", expected " + std::to_string(expected);
}
}  // namespace

std::string FirstDifference(const StoredSet& e, const StoredSet& a) {
    for (std::size_t i = 0; i < e.h8.size(); ++i) {
        if (e.h8[i] != a.h8[i]) {
            return Diff("h8." + std::string(kH8ValueNames[i]), e.h8[i], a.h8[i]);
        }
    }
    for (std::size_t i = 0; i < e.sequential.size(); ++i) {
        if (e.sequential[i] != a.sequential[i]) {
            return Diff("sequential." + std::string(kSeqValueNames[i]), e.sequential[i],
                        a.sequential[i]);
        }
    }
    if (e.h8Gain != a.h8Gain) return Diff("gains.h8", e.h8Gain, a.h8Gain);
    if (e.sequentialGain != a.sequentialGain) {
        return Diff("gains.sequential", e.sequentialGain, a.sequentialGain);
    }
    if (e.analogModeOn != a.analogModeOn) {
        return std::string("analog_mode is ") + (a.analogModeOn ? "on" : "off") + ", expected " +
               (e.analogModeOn ? "on" : "off");
    }
    return {};
}

}  // namespace korvex::session
