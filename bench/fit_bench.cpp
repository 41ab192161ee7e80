// How many seeding candidates the gear-zone search gets through in its 40 ms
// budget, on the trace map a finished H8 calibration leaves: the search as
// the program runs it against the rules transcribed cell by cell (the
// reference), measured side by side in the same run, with their ratio. And
// the dialog's path with its draws inlined from the generator against the
// same search drawing through a DrawFn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <vector>

#include "display/trace_map.h"
#include "zones/lcg15.h"
#include "zones/visited_bits.h"
#include "zones/zone_fit_reference.h"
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

// Enough candidates per call that the per-call work (refinement, the used
// rectangle) weighs as little as in a 40 ms box.
constexpr int kCandidates = 2000;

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

// CPU time of this thread: the machine may be busy with other work, and
// both searches are charged only for their own.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A search whose zones have settled on the map: 100 calls of 100 candidates.
Search Settled(const zones::VisitedBits& bits) {
    Search s;
    for (int i = 0; i < 100; ++i) {
        zones::FitGearZones(s.zones, s.fit, bits, s.Driver(100));
        s.now += 100;
    }
    return s;
}

// Both searches from the same settled state with the same draws, alternating
// call by call so that both see the same machine; the program keeps the
// visited bits as the trace map is marked, so the fast search gets them
// ready, while the reference reads the map cell by cell as the rules do.
// Both end with the same generator state, or the benchmark fails.
void BM_FitCandidatesPer40msFastAgainstReference(benchmark::State& state) {
    const auto map = CalibrationMap();
    const zones::VisitedBits bits(map.data());
    Search settled = Settled(bits);
    double fast = 0, reference = 0;
    for (auto _ : state) {
        Search a = settled, b = settled;  // every zone due for refinement
        double start = CpuSeconds();
        zones::FitGearZonesReference(a.zones, a.fit, map.data(), a.Driver(kCandidates));
        reference += CpuSeconds() - start;
        // As the program calls it: the draws straight from its generator,
        // the same sequence the reference takes through its DrawFn.
        zones::Lcg15 draws(b.rand);
        const zones::ClockFn clock = [&b] { return b.now; };
        start = CpuSeconds();
        zones::FitGearZones(b.zones, b.fit, bits, draws, clock, kCandidates);
        fast += CpuSeconds() - start;
        b.rand = draws.State();
        benchmark::DoNotOptimize(a.fit);
        benchmark::DoNotOptimize(b.fit);
        if (a.fit != b.fit || a.rand != b.rand) state.SkipWithError("the searches parted");
        settled.rand = b.rand;  // fresh candidates on every iteration
    }
    const double calls = static_cast<double>(state.iterations());
    const double fastPer40 = kCandidates * 0.040 / (fast / calls);
    const double referencePer40 = kCandidates * 0.040 / (reference / calls);
    state.counters["fast_per_40ms"] = fastPer40;
    state.counters["reference_per_40ms"] = referencePer40;
    state.counters["ratio"] = fastPer40 / referencePer40;
}
BENCHMARK(BM_FitCandidatesPer40msFastAgainstReference)->Unit(benchmark::kMillisecond);

// The dialog's call with the lever still: zones settled, so the exclusion
// discards most candidates unscored and the draws weigh; the clock does not
// move within the call, so seeding ends at kMaxSeedingCandidates as it does
// on a real clock whenever the candidates are cheap. The draws taken straight
// from the generator against a DrawFn wrapping an identical generator, from
// the same state, alternating call by call.
void BM_FitDialogDrawsInlinedAgainstDrawFn(benchmark::State& state) {
    const auto map = CalibrationMap();
    const zones::VisitedBits bits(map.data());
    Search settled = Settled(bits);
    zones::Lcg15 generator(settled.rand);
    const zones::ClockFn still = [&settled] { return settled.now; };
    double inlined = 0, wrapped = 0;
    for (auto _ : state) {
        zones::ZoneSet a = settled.zones, b = settled.zones;
        zones::FitValues aFit{}, bFit{};
        zones::Lcg15 direct = generator, behindFn = generator;
        const zones::FitDriver driver{[&behindFn] { return behindFn.Next(); }, still, 0};
        double start = CpuSeconds();
        zones::FitGearZones(b, bFit, bits, driver);
        wrapped += CpuSeconds() - start;
        start = CpuSeconds();
        zones::FitGearZones(a, aFit, bits, direct, still, 0);
        inlined += CpuSeconds() - start;
        benchmark::DoNotOptimize(aFit);
        benchmark::DoNotOptimize(bFit);
        if (aFit != bFit || direct.State() != behindFn.State()) {
            state.SkipWithError("the draws parted");
        }
        generator = direct;  // fresh candidates on every iteration
    }
    const double calls = static_cast<double>(state.iterations());
    const double inlinedPer40 = zones::kMaxSeedingCandidates * 0.040 / (inlined / calls);
    const double wrappedPer40 = zones::kMaxSeedingCandidates * 0.040 / (wrapped / calls);
    state.counters["inlined_per_40ms"] = inlinedPer40;
    state.counters["drawfn_per_40ms"] = wrappedPer40;
    state.counters["ratio"] = inlinedPer40 / wrappedPer40;
}
BENCHMARK(BM_FitDialogDrawsInlinedAgainstDrawFn)->Unit(benchmark::kMillisecond);

// The scorer alone on the candidates the seeding draws, both forms alternating.
void BM_ScoreZoneFastAgainstReference(benchmark::State& state) {
    const auto map = CalibrationMap();
    const zones::VisitedBits bits(map.data());
    const zones::UsedRect used = zones::UsedRectOf(bits);
    Search s;
    std::vector<GEAR_ZONE> zonesToScore;
    const auto draw = s.Driver(0).draw;
    for (int i = 0; i < 4096; ++i) zonesToScore.push_back(zones::DrawCandidate(bits, used, draw));
    double fast = 0, reference = 0;
    for (auto _ : state) {
        double start = CpuSeconds();
        for (const GEAR_ZONE& z : zonesToScore) {
            GEAR_ZONE c = z;
            ScoreZoneDirect(c, map.data());
            benchmark::DoNotOptimize(c.dScore);
        }
        reference += CpuSeconds() - start;
        start = CpuSeconds();
        for (const GEAR_ZONE& z : zonesToScore) {
            GEAR_ZONE c = z;
            ScoreZone(c, bits);
            benchmark::DoNotOptimize(c.dScore);
        }
        fast += CpuSeconds() - start;
    }
    const double n = static_cast<double>(state.iterations()) * zonesToScore.size();
    state.counters["fast_ns"] = fast / n * 1e9;
    state.counters["reference_ns"] = reference / n * 1e9;
    state.counters["ratio"] = reference / fast;
}
BENCHMARK(BM_ScoreZoneFastAgainstReference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvex
