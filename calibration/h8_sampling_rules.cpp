/*
 * Two stateless checks on a fitted set: Differs compares it with the working calibration, and
 * Acceptable tests its spacing and the zone centres.
 */
#include "calibration/h8_sampling_rules.h"

#include <cmath>
#include <cstdlib>

#include "link/calibration_order.h"

namespace korvex::sampling {
namespace {

// Widened before subtracting, so two ints far apart cannot overflow.
long long Gap(int a, int b) { return std::llabs(static_cast<long long>(a) - b); }

}  // namespace

bool Differs(const TuneSet& fit, const DeviceSet& calib) {
    const TuneSet cur = TuneFromDevice(calib);
    for (int i = 0; i < 8; ++i) {
        // A limit going from 100 to 109 is no change, a boundary going from 100 to 105 is.
        if (Gap(fit[i], cur[i]) >= (i < 2 ? 10 : 5)) return true;
    }
    return false;
}

bool Acceptable(const TuneSet& f, const std::array<GEAR_ZONE, 8>& zones) {
    enum { kEven, kOdd, k6R, k46, k24, k57, k35, k13 };
    if (Gap(f[kOdd], f[kEven]) < 20) return false;
    if (Gap(f[k46], f[k6R]) < 20 || Gap(f[k24], f[k46]) < 20) return false;
    if (Gap(f[k35], f[k57]) < 20 || Gap(f[k13], f[k35]) < 20) return false;
    if (Gap(f[k57], f[k6R]) > 30 || Gap(f[k35], f[k46]) > 30 || Gap(f[k13], f[k24]) > 30) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        for (int j = i + 1; j < 8; ++j) {
            const double dx = static_cast<double>(zones[i].nX) - zones[j].nX;
            const double dy = static_cast<double>(zones[i].nY) - zones[j].nY;
            // Centres 15 and 20 cells apart on the two axes give exactly 25 and pass.
            if (std::sqrt(dx * dx + dy * dy) < 25.0) return false;
        }
    }
    return true;
}

}  // namespace korvex::sampling
