// Any text as a recording: the reader must take it or refuse it with a line
// and a message. What it takes must write back to the same reports and
// identity, must play in the simulated shifter without a fault, and its last
// minute (as a bug report holds it) must be a recording of its own. Any text
// as a bug report: the recording section found must lie within it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "manual_ports/manual_clock.h"
#include "recording/recording.h"
#include "recording/report_section.h"
#include "simulated_shifter/simulated_shifter.h"

namespace {

using namespace korvex;

std::string Rewrite(const recording::Recording& r) {
    std::string text;
    int n = 0;
    for (const auto& link : r.links) {
        text += recording::FormatLinkHeader(link.identity, ++n);
        for (const auto& report : link.reports) {
            text += recording::FormatReport(report.micros, report.output, report.bytes.data(),
                                            report.bytes.size());
        }
    }
    return text;
}

void Replay(std::shared_ptr<const recording::Recording> r) {
    ManualClock clock;
    sim::SimulatedShifter shifter(sim::ShifterConfig{}, clock);
    shifter.SetReplay(r);
    // Each recorded link once, each played to its end with the program
    // asking the registers it asked.
    for (const auto& link : r->links) {
        shifter.SetLinked(true);
        int taken = 0;
        for (const auto& report : link.reports) {
            if (report.output) shifter.ReceiveOutputReport(report.bytes);
        }
        for (int step = 0; step < 4096 && taken < 4096; ++step) {
            if (shifter.TakeDueReport()) {
                ++taken;
                continue;
            }
            const std::uint32_t next = shifter.NextEventTime();
            const std::uint32_t now = clock.TimeGetTime();
            if (static_cast<std::int32_t>(next - now) > 0x10000000) break;  // nothing due
            clock.Set(next);
        }
        shifter.SetLinked(false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = std::make_shared<recording::Recording>();
    recording::RecordingError error;
    if (const auto section = recording::FindRecordingSection(text); section.found) {
        if (section.body.data() < text.data() ||
            section.body.data() + section.body.size() > text.data() + text.size() ||
            section.firstLine < 2) {
            std::abort();
        }
        recording::Recording held;
        if (!recording::ParseRecording(section.body, held, error) && error.message.empty()) {
            std::abort();
        }
    }
    if (!recording::ParseRecording(text, *parsed, error)) {
        if (error.message.empty() || error.line < 0) std::abort();
        return 0;
    }
    recording::Recording again;
    if (!recording::ParseRecording(Rewrite(*parsed), again, error)) std::abort();
    if (again.links.size() != parsed->links.size()) std::abort();
    for (std::size_t i = 0; i < again.links.size(); ++i) {
        const auto& a = again.links[i];
        const auto& b = parsed->links[i];
        if (a.identity.descriptor != b.identity.descriptor || a.identity.bus != b.identity.bus ||
            a.identity.vendorId != b.identity.vendorId ||
            a.identity.productId != b.identity.productId || a.reports.size() != b.reports.size()) {
            std::abort();
        }
        for (std::size_t k = 0; k < a.reports.size(); ++k) {
            if (a.reports[k].micros != b.reports[k].micros ||
                a.reports[k].output != b.reports[k].output ||
                a.reports[k].bytes != b.reports[k].bytes) {
                std::abort();
            }
        }
    }
    recording::Recording tail;
    const std::string minute = recording::LastMinuteOfRecording(std::string(text));
    if (!recording::ParseRecording(minute, tail, error) || tail.links.size() != 1) std::abort();
    const auto& kept = tail.links[0].reports;
    if (!kept.empty() && kept.back().micros - kept.front().micros > 60000000) std::abort();
    Replay(parsed);
    return 0;
}
