// The link's threads: how fast a stop request ends a reader that waits on a
// silent device, and how many input reports per second the reader hands
// over to a consumer playing the tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "link/transfer_threads.h"

namespace korvex {
namespace {

// A device that either never answers (every read times out after its full
// time-out, like a quiet shifter) or always has a status report ready.
class BenchDevice final : public HidDevice {
public:
    explicit BenchDevice(bool talkative) : m_talkative(talkative) {}
    std::size_t InputReportLength() const override { return 12; }
    std::size_t OutputReportLength() const override { return 12; }
    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
        m_reading.store(true);
        if (!m_talkative) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return {HidStatus::Timeout, 0};
        }
        buf[0] = 1;
        buf[11] = 9;
        return {HidStatus::Ok, 12};
    }
    HidIo Write(std::span<const std::uint8_t> report) override {
        return {HidStatus::Ok, report.size()};
    }
    bool Reading() const { return m_reading.load(); }
    void ClearReading() { m_reading.store(false); }

private:
    bool m_talkative;
    std::atomic<bool> m_reading{false};
};

// A device and the two rings of a link, as the transport sees them.
struct BenchLink {
    std::unique_ptr<BenchDevice> device;
    InputRing input;
    OutputRing output;

    BenchDevice& Link(bool talkative) {
        device = std::make_unique<BenchDevice>(talkative);
        input.Reset(12);
        output.Reset(12);
        return *device;
    }
    TransferEndpoints Endpoints() { return {device.get(), &input, &output, nullptr}; }
};

// Time from the stop request to both threads joined, with the reader inside
// a read of a silent device. Bounded by the read time-out (2 ms) plus the
// writer's idle poll (5 ms).
void BM_StopWhileReadPending(benchmark::State& state) {
    BenchLink b;
    BenchDevice& device = b.Link(false);
    for (auto _ : state) {
        device.ClearReading();
        ThreadedTransport transport;
        transport.Start(b.Endpoints());
        while (!device.Reading()) std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        transport.RequestStop();
        transport.Join();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StopWhileReadPending)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Input reports moved from the device through the ring to the consumer.
void BM_InputHandOver(benchmark::State& state) {
    BenchLink b;
    b.Link(true);
    ThreadedTransport transport;
    transport.Start(b.Endpoints());
    InputRing& ring = b.input;
    std::int64_t taken = 0;
    for (auto _ : state) {
        while (ring.Empty()) std::this_thread::yield();
        benchmark::DoNotOptimize(ring.ConsumerSlot()[11]);
        ring.AdvanceRead();
        ++taken;
    }
    transport.Join();
    state.SetItemsProcessed(taken);
}
BENCHMARK(BM_InputHandOver);

}  // namespace
}  // namespace korvex
