// How many seeding candidates the gear-zone search gets through in its 40 ms
// budget, on the trace map a finished H8 calibration leaves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "display/trace_map.h"
#include "zones/zone_fitter.h"

namespace korvex {
namespace {

// A deterministic noise source for the lever paths.
class Noise {
public:
    int Next(int spread) {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 16) % static_cast<std::uint32_t>(2 * spread + 1)) -
               spread;
    }

private:
    std::uint32_t m_state = 7;
};

// The lever worked through every gate of an H gate a few times: even gates at
// X 56, odd at 200, rows 40, 90, 140, 190, the neutral lane at X 128. Each
// gate is reached along its slot, held for a while and left again.
std::vector<std::uint32_t> CalibrationMap() {
    TraceMap map;
    Noise noise;
    const int gateRows[] = {40, 90, 140, 190};
    for (int pass = 0; pass < 4; ++pass) {
        for (int row : gateRows) {
            for (int gateX : {56, 200}) {
                // Along the neutral lane to the slot's row.
                for (int y = 40; y <= 190; y += 2) map.MarkLever(128 + noise.Next(2), y);
                // Out along the slot, a hold at the gate, and back.
                const int dir = gateX < 128 ? -1 : 1;
                for (int x = 128; x != gateX; x += dir) map.MarkLever(x, row + noise.Next(2));
                for (int i = 0; i < 60; ++i)
                    map.MarkLever(gateX + noise.Next(4), row + noise.Next(4));
                for (int x = gateX; x != 128; x -= dir) map.MarkLever(x, row + noise.Next(2));
            }
        }
    }
    std::vector<std::uint32_t> cells(TraceMap::kSize * TraceMap::kSize);
    map.CopyTo(cells.data());
    return cells;
}

constexpr int kCandidates = 100;

struct Search {
    zones::ZoneSet zones{};
    zones::FitValues fit{};
    std::uint32_t rand = 1;
    std::uint32_t now = 1000;
    zones::FitDriver Driver(int candidates) {
        return {[this] {
                    rand = rand * 214013u + 2531011u;
                    return static_cast<int>((rand >> 16) & 0x7FFF);
                },
                [this] { return now; }, candidates};
    }
};

void BM_FitGearZonesCandidatesPer40ms(benchmark::State& state) {
    const auto map = CalibrationMap();
    // Settle the search first, as it is after a few seconds of calibration.
    Search settled;
    for (int i = 0; i < 100; ++i) {
        zones::FitGearZones(settled.zones, settled.fit, map.data(), settled.Driver(kCandidates));
        settled.now += 100;
    }
    std::chrono::duration<double> spent{0};
    for (auto _ : state) {
        Search s = settled;  // every zone due for refinement, as in the worst call
        const auto start = std::chrono::steady_clock::now();
        zones::FitGearZones(s.zones, s.fit, map.data(), s.Driver(kCandidates));
        spent += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(s.fit);
        settled.rand = s.rand;  // fresh candidates on every iteration
    }
    // Wall time per call, refinement included, scaled to the 40 ms budget.
    const double perCall = spent.count() / static_cast<double>(state.iterations());
    state.counters["candidates_per_40ms"] = kCandidates * 0.040 / perCall;
}
BENCHMARK(BM_FitGearZonesCandidatesPer40ms)->Unit(benchmark::kMicrosecond);

void BM_ScoreZoneLargestWindow(benchmark::State& state) {
    const auto map = CalibrationMap();
    GEAR_ZONE z;
    z.nX = 56;
    z.nY = 90;
    z.nRadius = 12;
    z.nRing = 24;
    z.dCoreArea = 6.28318530718 * 144;
    z.dRingArea = 6.28318530718 * 36 * 36 - z.dCoreArea;
    for (auto _ : state) {
        GEAR_ZONE c = z;
        ScoreZone(c, map.data());
        benchmark::DoNotOptimize(c.dScore);
    }
}
BENCHMARK(BM_ScoreZoneLargestWindow);

}  // namespace
}  // namespace korvex
