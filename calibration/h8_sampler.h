#pragma once
// The H8 calibration's samples: fitted sets taken as they come, averaged,
// started over when they disagree, and complete at eight or after a quiet
// spell. The calibration value set they write into belongs to the caller.
#include <array>
#include <cstdint>

#include "calibration/h8_sampling_rules.h"

namespace korvex {

class H8Sampler {
public:
    // What one sampling asks of the caller.
    struct Outcome {
        bool store = false;  // the calibration is complete: store it now
    };

    // One display call's sampling of the fitted set at the given time. calib
    // (device order) and tune (tune order) are the working calibration values
    // the samples write into.
    Outcome Sample(const sampling::TuneSet& fit, const std::array<GEAR_ZONE, 8>& zones,
                   std::uint32_t now, bool sequential, sampling::DeviceSet& calib,
                   sampling::TuneSet& tune);

    int Samples() const { return m_nCalibSamples; }
    int Updates() const { return m_nCalibUpdates; }
    std::uint32_t LastTaken() const { return m_dwCalibTime; }
    // Sample s as taken (tune order): the two limits, the six boundaries.
    const std::array<int, 2>& SampleLimits(int s) const { return m_nSampleLimits.at(s); }
    const std::array<int, 6>& SampleBounds(int s) const { return m_nSampleBounds.at(s); }

    // The count as the steps set it: 0 to calibrate again, 8 when the stored
    // calibration is taken, 1 once a sequential calibration is stored.
    void SetSamples(int count) { m_nCalibSamples = count; }
    void ResetUpdates() { m_nCalibUpdates = 0; }
    void SetUpdates(int count) { m_nCalibUpdates = count; }
    // A new link: no samples, no updates, no time.
    void Reset() {
        m_nCalibSamples = 0;
        m_nCalibUpdates = 0;
        m_dwCalibTime = 0;
    }

private:
    // No set taken: a quiet spell may complete the samples taken so far.
    Outcome WaitQuiet(std::uint32_t now);
    // The accepted fit taken as a sample, averaged into tune; running becomes
    // the average when the samples agree.
    Outcome Take(const sampling::TuneSet& taken, sampling::TuneSet& tune,
                 sampling::TuneSet& running);

    int m_nCalibSamples = 0;
    int m_nCalibUpdates = 0;
    std::uint32_t m_dwCalibTime = 0;
    std::array<std::array<int, 2>, 8> m_nSampleLimits{};
    std::array<std::array<int, 6>, 8> m_nSampleBounds{};
};

}  // namespace korvex
