// A status report as the calibration takes it.
#include <cstdio>

#include "calibration/calibrator.h"
#include "calibration/step_word.h"

namespace korvex {

namespace {
constexpr std::uint32_t kGainSettleMs = 60;
constexpr std::uint32_t kAutoIntensityPauseMs = 50;

// True while now lies in the settle period that ends at deadline (at most
// kGainSettleMs ahead). Reads the distance to the deadline rather than
// comparing the raw times, so a clock that wraps at 2^32 neither starts a
// clearing that never ends nor drops the one under way.
bool BeforeSettleDeadline(std::uint32_t now, std::uint32_t deadline) {
    const std::uint32_t left = deadline - now;
    return left != 0 && left <= kGainSettleMs;
}

bool OnMap(int x, int y) { return x > 5 && x < 250 && y > 5 && y < 250; }
}  // namespace

bool Calibrator::OnStatusReport(const StatusReport& report, const ReportFacts& facts,
                                CalibratorHost& host) {
    const std::uint32_t now = facts.now;

    // The gates the user went through count for the status line's passes
    // even while the measuring skips the reports.
    if (!report.Sequential() && m_steps.H8Step() == STEP_H8_CALIBRATION &&
        m_sampler.Samples() == 0) {
        m_pass.See(static_cast<std::uint32_t>(report.buttons) & 0xFF);
    }

    // Skip window after an intensity change. Signed, so a time stamp set
    // ahead of now (auto-intensity) skips as well.
    const auto sinceChange = static_cast<std::int32_t>(now - m_intensity.IntensityTime());
    if (static_cast<std::int64_t>(sinceChange) <
        static_cast<std::int64_t>(m_intensity.SkipWindow())) {
        return false;
    }

    if (report.Sequential() != SequentialMode()) {
        // The mode switch moved: start the new mode from its calibration.
        RestartFacts restart;
        restart.shifterFound = facts.shifterFound;
        restart.defaultIntensity = facts.product->defaultIntensity;
        restart.sequential = report.Sequential();
        restart.now = now;
        for (const Effect& e : RestartRun(RestartReason::ModeChange, restart)) host.Do(e);
    }

    m_lever.SetButtons(report.buttons);

    if (report.gain != m_intensity.Gain()) {
        char line[64];
        std::snprintf(line, sizeof line, "g=%d, m_gain=%d\n", report.gain, m_intensity.Gain());
        host.Do(effect::Diagnostic{line});
        m_intensity.SetGainSettleTime(now + kGainSettleMs);
    } else if (BeforeSettleDeadline(now, m_intensity.GainSettleTime())) {
        // The lever positions seen around a gain change belong to the old
        // gain: start the map and the measurements afresh. The zones are a
        // reading of the map and go with it: kept, they would be fitted and
        // taken again on a map that no longer holds their lever work.
        for (const Effect& e : RestartRun(RestartReason::GainSettled, {})) host.Do(e);
    } else if (host.Now() - m_intensity.IntensityTime() > kAutoIntensityPauseMs &&
               m_sampler.Updates() == 0) {
        // The time is asked again: a mode change above may have stamped the
        // intensity time after `now` (the output queue can pause when full).
        AutoIntensity(report.x, report.y, *facts.product, host);
    }
    if (report.gain != m_intensity.Gain()) m_intensity.SetGain(report.gain);

    if (OnMap(report.x, report.y)) {
        host.Do(effect::MarkLever{report.x, report.y});
        if (SequentialMode()) {
            SequentialCapture(report.x, report.y, host);
        } else if (m_values.Tune()[0] == 0) {
            m_steps.SetTestProgress(-1);
        }
    }
    effect::MarkPoints points;
    for (std::size_t i = 0; i < report.points.size(); ++i) {
        points.xy[2 * i] = report.points[i].x;
        points.xy[2 * i + 1] = report.points[i].y;
    }
    host.Do(points);
    return true;
}

}  // namespace korvex
