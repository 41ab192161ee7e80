// Any text as a scenario file: the reader must accept it or refuse it with
// a line and a message, never crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "headless/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korvex::headless::Scenario scenario;
    korvex::headless::ScenarioError error;
    if (korvex::headless::ParseScenario(text, scenario, error)) {
        for (const auto& a : scenario.actions) {
            // Snapshot names become file names.
            if (a.kind == korvex::headless::Action::Kind::Snapshot &&
                !korvex::headless::ValidSnapshotName(a.name)) {
                std::abort();
            }
        }
    } else if (error.message.empty() || error.line < 1) {
        std::abort();  // a refusal names the line and the fault
    }
    return 0;
}
