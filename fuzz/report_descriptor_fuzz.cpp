// Any bytes as a report descriptor: the parser must refuse or measure them
// without reading outside the span, and what it accepts must be within its
// own documented limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "hidraw/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const korvex::hid::DescriptorResult r = korvex::hid::ParseReportLengths(std::span(data, size));
    if (r.ok) {
        // 16 KiB per report (id byte included) is the parser's bound.
        constexpr std::size_t kBound = 16384;
        if (!r.error.empty() || r.lengths.input > kBound || r.lengths.output > kBound ||
            r.lengths.feature > kBound) {
            std::abort();
        }
    } else if (r.error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
