#pragma once
// The calibrator alone, with a host that records what it is asked: each
// effect as one line, so that a table of cases reads as what the dialog is
// to do. States are built by feeding events, as a user makes them.
#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "calibration/calibrator.h"

namespace korvex::testing {

constexpr int kSeq = 0x400;  // the mode switch's bit of the buttons word

// One line per effect, so that a table reads as what the dialog is to do.
inline std::string Describe(const Effect& e) {
    char text[160];
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, effect::ShowSteps>) {
                std::snprintf(text, sizeof text, "steps 0x%X buttons 0x%X", x.word, x.buttons);
            } else if constexpr (std::is_same_v<T, effect::SetIntensity>) {
                std::snprintf(text, sizeof text, "intensity %d", x.value);
            } else if constexpr (std::is_same_v<T, effect::ClearMap>) {
                std::snprintf(text, sizeof text, "clear map");
            } else if constexpr (std::is_same_v<T, effect::StartMapRun>) {
                std::snprintf(text, sizeof text, "start run");
            } else if constexpr (std::is_same_v<T, effect::MarkLever>) {
                std::snprintf(text, sizeof text, "lever %d,%d", x.x, x.y);
            } else if constexpr (std::is_same_v<T, effect::MarkPoints>) {
                std::snprintf(text, sizeof text, "points %d,%d %d,%d %d,%d", x.xy[0], x.xy[1],
                              x.xy[2], x.xy[3], x.xy[4], x.xy[5]);
            } else if constexpr (std::is_same_v<T, effect::StoreSequential>) {
                std::snprintf(text, sizeof text, "store sequential");
            } else if constexpr (std::is_same_v<T, effect::Diagnostic>) {
                std::snprintf(text, sizeof text, "say %s", x.line.c_str());
            } else if constexpr (std::is_same_v<T, effect::LoadStored>) {
                std::snprintf(text, sizeof text, "load stored");
            } else if constexpr (std::is_same_v<T, effect::StoreFineTune>) {
                std::snprintf(text, sizeof text, "store %s fine-tune",
                              x.sequential ? "sequential" : "H8");
            }
        },
        e);
    return text;
}

// Keeps the effects; the time is what the test says it is.
class Recorder final : public CalibratorHost {
public:
    void Do(const Effect& e) override { seen.push_back(Describe(e)); }
    std::uint32_t Now() override { return now; }
    std::vector<std::string> seen;
    std::uint32_t now = 0;
};

struct Timed {
    StatusReport report;
    std::uint32_t at;
};

inline constexpr const char* kPointsLine = "points 1,2 3,4 5,6";

inline StatusReport At(int x, int y, int gain = 40, int buttons = 0) {
    StatusReport r;
    r.buttons = buttons;
    r.x = x;
    r.y = y;
    r.gain = gain;
    r.points = {{{1, 2}, {3, 4}, {5, 6}}};
    return r;
}
inline StatusReport SeqAt(int y, int gain = 40) { return At(128, y, gain, kSeq); }

class CalibratorFixture : public ::testing::Test {
protected:
    // Feeds a report at a time; returns the effects it asked for.
    std::vector<std::string> Feed(const StatusReport& r, std::uint32_t at) {
        host.seen.clear();
        host.now = at;
        taken = cal.OnStatusReport(r, {found, product, at}, host);
        return host.seen;
    }
    void FeedAll(const std::vector<Timed>& reports) {
        for (const Timed& t : reports) Feed(t.report, t.at);
    }
    // The sequential calibration as a user makes it: the mode switch moved,
    // the lever to both ends, then two seconds of rest in the middle.
    void CalibrateSequential() {
        FeedAll({{SeqAt(40), 1000}, {SeqAt(200), 1100}, {SeqAt(120), 1200}, {SeqAt(120), 3300}});
    }

    std::vector<std::string> Described(const Effects& effects) {
        std::vector<std::string> out;
        for (const Effect& e : effects) out.push_back(Describe(e));
        return out;
    }

    Calibrator cal;
    Recorder host;
    bool found = true;
    const ProductFacts* product = &kMainProduct;
    bool taken = false;
};

}  // namespace korvex::testing
