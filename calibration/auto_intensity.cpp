// Lowers the live intensity when the lever nears the ends of the axes.
#include <algorithm>

#include "calibration/calibrator.h"

namespace korvex {

namespace {
// After a change near (not at) an end, reports are skipped a little longer:
// the lever is still moving there.
constexpr std::uint32_t kNearEndHoldMs = 750;

bool Within(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

void Calibrator::AutoIntensity(int x, int y, const ProductFacts& product, CalibratorHost& host) {
    if (Within(x, 5, 250) && Within(y, 5, 250)) return;
    const bool atEnd = !(Within(x, 1, 254) && Within(y, 1, 254));

    int intensity = m_intensity.Intensity();
    const int step = intensity > 160 ? 8 : intensity > 100 ? 4 : intensity > 50 ? 2 : 1;
    int decrease = step;
    if (product.intensityFall == IntensityFall::ByLevel) {
        if (intensity > 128) {
            decrease = 4 * step;
        } else if (intensity > 64) {
            decrease = 2 * step;
        }
    } else if (atEnd) {  // IntensityFall::DoubledAtTheEdge
        decrease = 2 * step;
    }
    intensity = std::max(intensity - decrease, 0);

    m_intensity.SetIntensity(intensity);
    host.Do(effect::SetIntensity{intensity});
    if (!atEnd) m_intensity.SetIntensityTime(host.Now() + kNearEndHoldMs);
}

}  // namespace korvex
