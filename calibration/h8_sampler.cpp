// H8 calibration sampling: taking, averaging and completing fitted sets.
#include "calibration/h8_sampler.h"

#include "link/calibration_order.h"

namespace korvex {

namespace {

// Milliseconds since a stamp, on the wrapping 32-bit clock: the difference
// stays right across the wrap where comparing now with stamp + delay does not.
std::uint32_t Since(std::uint32_t now, std::uint32_t stamp) { return now - stamp; }

}  // namespace

H8Sampler::Outcome H8Sampler::Sample(const sampling::TuneSet& fit,
                                     const std::array<GEAR_ZONE, 8>& zones, std::uint32_t now,
                                     bool sequential, sampling::DeviceSet& calib,
                                     sampling::TuneSet& tune) {
    const bool changed = sampling::Differs(fit, calib);
    if (m_dwCalibTime == 0) m_dwCalibTime = now;
    const bool accepted = changed && sampling::Acceptable(fit, zones);
    if (sequential) return {};
    if (!accepted) return WaitQuiet(now);

    m_dwCalibTime = now;
    // The running calibration follows the fit, or the samples' average once
    // they agree; it goes back to device order here only.
    sampling::TuneSet running = fit;
    Outcome out;
    if (m_nCalibSamples < 8) out = Take(fit, tune, running);
    calib = DeviceFromTune(running);
    return out;
}

H8Sampler::Outcome H8Sampler::WaitQuiet(std::uint32_t now) {
    Outcome out;
    if (m_nCalibSamples >= 8) return out;
    // Another part may have left a count below zero; treat it as no samples.
    if (m_nCalibSamples < 0) m_nCalibSamples = 0;
    const std::uint32_t quiet = Since(now, m_dwCalibTime);
    if ((m_nCalibSamples >= 4 && quiet > 1000) || (m_nCalibSamples >= 1 && quiet > 3000)) {
        m_nCalibSamples = 8;
        out.store = true;
    }
    return out;
}

H8Sampler::Outcome H8Sampler::Take(const sampling::TuneSet& taken, sampling::TuneSet& tune,
                                   sampling::TuneSet& running) {
    using sampling::TuneSet;
    Outcome out;
    if (m_nCalibSamples < 0) m_nCalibSamples = 0;
    const int n = m_nCalibSamples;
    m_nSampleLimits[n] = {taken[0], taken[1]};
    for (int j = 0; j < 6; ++j) m_nSampleBounds[n][j] = taken[2 + j];
    m_nCalibSamples = n + 1;

    const auto sampleValue = [this](int s, int j) {
        return j < 2 ? m_nSampleLimits[s][j] : m_nSampleBounds[s][j - 2];
    };
    TuneSet average{};
    for (int j = 0; j < 8; ++j) {
        long long sum = 0;
        for (int s = 0; s <= n; ++s) sum += sampleValue(s, j);
        average[j] = static_cast<int>(sum / (n + 1));
    }
    tune = average;

    bool disagree = false;
    for (int s = 0; s <= n && !disagree; ++s) {
        for (int j = 0; j < 8; ++j) {
            const long long d = static_cast<long long>(sampleValue(s, j)) - average[j];
            if (d > 30 || d < -30) {
                disagree = true;
                break;
            }
        }
    }
    if (disagree) {
        // Start the collection over from the set just taken.
        m_nSampleLimits[0] = {taken[0], taken[1]};
        for (int j = 0; j < 6; ++j) m_nSampleBounds[0][j] = taken[2 + j];
        tune = taken;
        ++m_nCalibUpdates;
        m_nCalibSamples = 1;
        return out;
    }
    running = average;
    out.store = m_nCalibSamples == 8;
    ++m_nCalibUpdates;
    return out;
}

}  // namespace korvex
