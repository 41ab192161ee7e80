// The reader and writer threads against a scripted device. The dialog only
// hosts the rings here: detection is called directly and no tick runs, so the
// test thread plays the tick's part on the input ring.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "link/link_fixture.h"
#include "link/transfer_rings.h"

namespace korvex::testing {
namespace {

using namespace std::chrono_literals;

class Transfer : public LinkFixture {
protected:
    std::shared_ptr<FakeDeviceState> OpenLink(std::size_t in = 12, std::size_t out = 12) {
        auto dev = host.Attach("/dev/hidraw4", in, out);
        Dialog();
        dlg->DetectDevice();
        EXPECT_TRUE(dlg->LinkOpen());
        return dev;
    }
    InputRing& Input() { return dlg->Link().Input(); }
    OutputRing& Output() { return dlg->Link().Output(); }

    // Takes one input report as the tick does.
    Bytes Take() {
        auto slot = Input().ConsumerSlot();
        Bytes b(slot.begin(), slot.end());
        Input().AdvanceRead();
        return b;
    }
    bool WaitForInput(int count) {
        return WaitUntil([&] { return Input().Count() >= count; });
    }
};

Bytes Numbered(int n, std::size_t len) {
    Bytes b(len, 0xEE);
    b[0] = 1;
    b[1] = static_cast<std::uint8_t>(n & 0xFF);
    b[2] = static_cast<std::uint8_t>(n >> 8);
    return b;
}

TEST_F(Transfer, EveryReadOutcomeHandsOverTheRightSlot) {
    auto dev = OpenLink();
    const Bytes status = Numbered(1, 12);
    dev->PushReport(status);
    dev->PushRead({HidStatus::Error, {}});
    dev->PushReport({2, 0, 0x1A, 0x10, 2, 1});  // a short reply
    dev->PushRead({HidStatus::Disconnected, {}});

    ASSERT_TRUE(WaitForInput(4));
    EXPECT_EQ(Take(), status);
    EXPECT_EQ(Take(), Padded({}));  // failed read: report id 0
    EXPECT_EQ(Take(), Padded({2, 0, 0x1A, 0x10, 2, 1}));
    EXPECT_EQ(Take(), Padded({}));  // the device went away

    ASSERT_TRUE(WaitUntil([&] { return Transport()->DeviceLost(); }));
    EXPECT_TRUE(timers.HasPosted());
    timers.DeliverPosted();
    EXPECT_EQ(timers.Period(kTimerLostDevice), 50u);
}

TEST_F(Transfer, LostDeviceIsSignalledOnceAndReadingStops) {
    auto dev = OpenLink();
    dev->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return Transport()->DeviceLost(); }));
    const int reads = dev->Reads();
    // The tick keeps freeing slots; a reader that went on reading would fail
    // again and again and push the lost-device timer out each time.
    for (int i = 0; i < 20; ++i) {
        while (!Input().Empty()) Take();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(dev->Reads(), reads);
    EXPECT_EQ(dev->DisconnectedReads(), 1);
    timers.DeliverPosted();
    EXPECT_EQ(TimerStarts(kTimerLostDevice, 50), 1);
    EXPECT_FALSE(timers.HasPosted());
}

TEST_F(Transfer, RingWrapsAroundInOrderAndShortReportsLeaveNoOldBytes) {
    auto dev = OpenLink();
    constexpr int kReports = 700;  // well past two turns of the 256 slots
    // Pushed a hundred at a time, each hundred taken before the next comes:
    // a tick that keeps up, so nothing is dropped on a full ring.
    constexpr int kChunk = 100;
    int next = 0;
    for (int from = 0; from < kReports; from += kChunk) {
        for (int n = from; n < std::min(from + kChunk, kReports); ++n) {
            // Every 50th report is short: the slot it lands in held a full
            // report of an earlier turn, which must not show through.
            Bytes r = Numbered(n, 12);
            if (n % 50 == 49) r.resize(3);
            dev->PushReport(r);
        }
        ASSERT_TRUE(WaitUntil([&] {
            while (!Input().Empty() && next < kReports) {
                Bytes got = Take();
                Bytes want = Numbered(next, 12);
                if (next % 50 == 49) want = Padded({want[0], want[1], want[2]});
                EXPECT_EQ(got, want) << "report " << next;
                ++next;
            }
            return next == std::min(from + kChunk, kReports);
        }));
    }
    EXPECT_EQ(Input().Overflows(), 0u);
}

// A report that finds the ring full is still read, so the device's own
// queue never overflows unseen, and counted: the oldest 255 stay in order.
TEST_F(Transfer, FullInputRingDropsFurtherReportsAndCountsEach) {
    auto dev = OpenLink();
    constexpr int kReports = 300;
    for (int n = 0; n < kReports; ++n) dev->PushReport(Numbered(n, 12));
    ASSERT_TRUE(WaitUntil([&] { return Input().Overflows() == 45; })) << Input().Overflows();
    EXPECT_EQ(Input().Count(), 255);
    for (int n = 0; n < 255; ++n) ASSERT_EQ(Take(), Numbered(n, 12)) << "report " << n;

    // With room again a report goes into the ring, not into the count.
    dev->PushReport(Numbered(kReports, 12));
    ASSERT_TRUE(WaitForInput(1));
    EXPECT_EQ(Take(), Numbered(kReports, 12));
    EXPECT_EQ(Input().Overflows(), 45u);

    // A stop is still seen by a reader on an always-talking device with
    // its ring full.
    dev->SetEndlessReport(Numbered(5, 12));
    ASSERT_TRUE(WaitForInput(255));
    Transport()->RequestStop();
    Transport()->Join();
}

// The dialog empties the input ring every 40 ms tick, so its reader sleeps
// between batches and takes all that queued meanwhile rather than waking
// once per report, at 1,000 reports a second and at 125 alike; every report
// still arrives, in order, none dropped.
struct PaceCase {
    const char* name;
    std::chrono::milliseconds interval;
    int reports;
    // The consumer drains every 40 ms and notes each drain, as the tick
    // does, rather than taking reports as soon as they are there.
    bool notesDrains = false;
};

class TransferPace : public Transfer, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(TransferPace, ReportsAreTakenInBatchesNotAWakeUpEach) {
    const PaceCase& c = GetParam();
    auto dev = OpenLink();
    dev->LimitQueue(64);  // the kernel's hidraw queue
    std::thread feeder([&] {
        for (int n = 0; n < c.reports; ++n) {
            dev->PushReport(Numbered(n, 12));
            std::this_thread::sleep_for(c.interval);
        }
    });
    int next = 0;
    int wrong = 0;
    auto lastDrain = std::chrono::steady_clock::now();
    const bool all = WaitUntil([&] {
        if (c.notesDrains) {
            if (std::chrono::steady_clock::now() - lastDrain < 40ms) return false;
            lastDrain = std::chrono::steady_clock::now();
        }
        while (!Input().Empty()) wrong += Take() != Numbered(next++, 12);
        if (c.notesDrains) Input().NoteDrained();
        return next >= c.reports;
    });
    feeder.join();
    EXPECT_TRUE(all) << next << " of " << c.reports;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Input().Overflows(), 0u);
    EXPECT_EQ(dev->DroppedReports(), 0) << "lost in the device's queue";
    // A reader woken by each report would wait in about every read.
    EXPECT_LT(dev->WaitedReads(), c.reports / 3);
}

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Rates, TransferPace,
                         ::testing::Values(PaceCase{"Every1ms", 1ms, 300},
                                           PaceCase{"Every8ms", 8ms, 60},
                                           PaceCase{"Every1msDrainsNoted", 1ms, 300, true},
                                           PaceCase{"Every8msDrainsNoted", 8ms, 60, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// When the reader takes its next batch: just before the owner's next drain,
// or at the steps the period is cut into, however the reader's wake-up
// falls against the drains; never more than a step and a quarter away.
TEST(NextBatch, JustBeforeEachDrainOrStepAndNeverLongAfter) {
    using Steady = std::chrono::steady_clock;
    const Steady::time_point t0 = Steady::time_point{} + 1000s;
    const auto lead = ThreadedTransport::kDrainLead;
    struct Row {
        const char* what;
        int slices;
        Steady::duration now;      // after t0
        Steady::duration drained;  // after t0; unused when not noted
        Steady::duration expected;
        bool noted = true;
    };
    const Row rows[] = {
        {"no drain noted yet: half a period", 1, 7ms, 0ms, 7ms + 20ms, false},
        {"a report after a quiet spell: before the coming drain", 1, 10ms, 0ms, 40ms - lead},
        {"woken on time: before the drain after the coming one", 1, 40ms - lead, 0ms, 80ms - lead},
        {"woken late, the drain not yet noted", 1, 42ms, 0ms, 80ms - lead},
        {"the owner a period late: the next due after now", 1, 95ms, 0ms, 120ms - lead},
        {"the drain just noted", 1, 41ms, 41ms, 81ms - lead},
        {"woken on time, the last tick ended a little late", 1, 75ms, 41ms, 121ms - lead},
        {"a drain noted a moment after now", 1, 41ms, 41ms + 1us, 81ms + 1us - lead},
        {"an owner long stalled: the next due after now", 1, 10s, 0ms, 10s + 40ms - lead},
        {"woken half a period before the drain: a period and a quarter", 1, 20ms, 0ms, 70ms},
        {"two steps, woken before the drain: the step after it", 2, 40ms - lead, 0ms, 60ms - lead},
        {"two steps, woken at the middle one: before the drain", 2, 60ms - lead, 0ms, 80ms - lead},
        {"two steps, the drain noted late: its own steps", 2, 60ms - lead, 41ms, 81ms - lead},
        {"two steps, no drain noted yet: half a step", 2, 7ms, 0ms, 17ms, false},
        {"four steps, a report after a quiet spell: the next step", 4, 1ms, 0ms, 10ms - 2500us},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Steady::time_point drained = r.noted ? t0 + r.drained : Steady::time_point{};
        const Steady::time_point next =
            ThreadedTransport::NextBatch(t0 + r.now, drained, 40ms, r.slices);
        EXPECT_EQ(next - t0, r.expected);
        EXPECT_GT(next, t0 + r.now);
        EXPECT_LE(next, t0 + r.now + 50ms / r.slices);
    }
}

// The period is cut so that the device never queues more than three
// quarters of the kernel's 64 reports in a step, and a step and a quarter
// (the longest the reader sleeps) still fits in the queue.
TEST(BatchesPerPeriod, KeepTheDevicesQueueBelowItsSize) {
    struct Row {
        int taken;
        std::chrono::milliseconds since;
        int expected;
    };
    const Row rows[] = {
        {5, 40ms, 1},    // 125 a second
        {40, 40ms, 1},   // 1,000 a second: one batch per tick
        {42, 42ms, 1},   // the same against a tick that takes 2 ms longer
        {48, 40ms, 1},   // 1,200 a second: three quarters of the queue
        {49, 40ms, 2},   // a little more
        {20, 20ms, 1},   // 1,000 a second, after a batch half a period ago
        {1, 200ms, 1},   // the first report after a quiet spell
        {255, 10ms, 4},  // a flood: four steps at most
        {3, 0ms, 1},     // no time measured
    };
    for (const Row& r : rows) {
        const int slices = ThreadedTransport::BatchesPerPeriod(r.taken, r.since, 40ms);
        EXPECT_EQ(slices, r.expected) << r.taken << " in " << r.since.count() << " ms";
        // What queues in the longest sleep at this rate fits in the kernel's 64.
        if (r.since.count() > 0 && slices < ThreadedTransport::kMaxBatchesPerPeriod) {
            EXPECT_LE(r.taken * 50.0 / slices / r.since.count(), 64.0)
                << r.taken << " in " << r.since.count() << " ms";
        }
    }
}

// A terminal action takes each reply as it comes, so its transport has no
// drain period: its reader paces itself only while reports come fast, and
// then still takes them in batches, in order, none dropped.
TEST(TransferWithoutDrainPeriod, FastReportsAreTakenInBatches) {
    FakeHidHost host;
    auto dev = host.Attach("/dev/hidraw4");
    HidOpenResult opened = host.Open("/dev/hidraw4");
    ASSERT_TRUE(opened.device);
    TransferRings rings;
    InputRing& input = rings.input;
    ThreadedTransport transport;
    transport.Start(rings.For(opened.device.get()));
    constexpr int kReports = 300;
    std::thread feeder([&] {
        for (int n = 0; n < kReports; ++n) {
            dev->PushReport(Numbered(n, 12));
            std::this_thread::sleep_for(1ms);
        }
    });
    int next = 0;
    int wrong = 0;
    const bool all = WaitUntil([&] {
        while (!input.Empty()) {
            auto slot = input.ConsumerSlot();
            wrong += Bytes(slot.begin(), slot.end()) != Numbered(next++, 12);
            input.AdvanceRead();
        }
        return next >= kReports;
    });
    feeder.join();
    transport.Join();
    EXPECT_TRUE(all) << next << " of " << kReports;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(input.Overflows(), 0u);
    EXPECT_LT(dev->WaitedReads(), kReports / 3);
}

TEST_F(Transfer, WriterSendsInQueueOrderOneWholeSlotEach) {
    constexpr std::size_t kOut = 14;
    auto dev = OpenLink(12, kOut);
    ASSERT_TRUE(dev->WaitForWrites(1));  // the product-ID read
    constexpr int kReports = 150;        // more than two turns of 64 slots
    for (int n = 0; n < kReports; ++n) {
        ASSERT_TRUE(WaitUntil([&] { return !Output().Full(); }));
        auto slot = Output().ProducerSlot();
        std::fill(slot.begin(), slot.end(), 0);
        slot[0] = 1;
        slot[1] = 0x77;
        slot[2] = static_cast<std::uint8_t>(n);
        slot[kOut - 1] = 0xA5;  // the last byte must travel too
        Output().AdvanceWrite();
    }
    ASSERT_TRUE(dev->WaitForWrites(1 + kReports));
    auto writes = dev->Writes();
    ASSERT_EQ(writes.size(), 1u + kReports);
    for (int n = 0; n < kReports; ++n) {
        const Bytes& w = writes[1 + n].bytes;
        ASSERT_EQ(w.size(), kOut) << "report " << n;
        EXPECT_EQ(w[2], n) << "report " << n;
        EXPECT_EQ(w[kOut - 1], 0xA5) << "report " << n;
    }
}

// A write the device refuses is counted before its report leaves the ring:
// whoever sees the ring empty sees every refusal of what it queued (what an
// unplugged restore says rests on it).
TEST_F(Transfer, ARefusedWriteIsCountedBeforeTheRingEmpties) {
    auto dev = OpenLink();
    ASSERT_TRUE(dev->WaitForWrites(1));  // the product-ID read
    ASSERT_TRUE(WaitUntil([&] { return Output().Empty(); }));
    EXPECT_EQ(Transport()->FailedWrites(), 0u);
    const auto queue = [&](int count) {
        for (int n = 0; n < count; ++n) {
            ASSERT_TRUE(WaitUntil([&] { return !Output().Full(); }));
            auto slot = Output().ProducerSlot();
            std::fill(slot.begin(), slot.end(), 0);
            slot[0] = 1;
            Output().AdvanceWrite();
        }
    };
    queue(3);
    ASSERT_TRUE(WaitUntil([&] { return Output().Empty(); }));
    EXPECT_EQ(Transport()->FailedWrites(), 0u) << "written whole";
    dev->Unplug();
    queue(5);
    ASSERT_TRUE(WaitUntil([&] { return Output().Empty(); }));
    EXPECT_EQ(Transport()->FailedWrites(), 5u);
}

TEST_F(Transfer, StopWhileAReadIsPendingEndsTheReaderWithoutHandOver) {
    auto dev = OpenLink();  // a silent device: every read times out
    ASSERT_TRUE(WaitUntil([&] { return dev->InRead(); }));
    Transport()->RequestStop();
    Transport()->Join();
    EXPECT_EQ(Input().WriteIndex(), 0);
    EXPECT_FALSE(dev->InRead());
    // Reports arriving after the stop are not taken.
    dev->PushReport(Numbered(1, 12));
    std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(Input().Empty());
}

TEST_F(Transfer, StopAndJoinAreSafeInAnyOrderAndRepeated) {
    {
        ThreadedTransport idle;  // never started
        idle.RequestStop();
        idle.Join();
        idle.Join();
    }
    OpenLink();
    ThreadedTransport* t = Transport();
    ASSERT_NE(t, nullptr);
    t->Join();  // without a stop request first: must not wait forever
    t->RequestStop();
    t->RequestStop();
    t->Join();
}

TEST_F(Transfer, ReaderPausesAfterEachFailedRead) {
    auto dev = OpenLink();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 400; ++i) dev->PushRead({HidStatus::Error, {}});
    ASSERT_TRUE(WaitForInput(1));
    std::this_thread::sleep_for(20ms);
    const int handedOver = Input().Count();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Each failure is followed by a pause of at least kIdleWait, so however
    // slow the machine, no more slots can have been handed over than this;
    // without the pause the 255 free slots fill with empty reports at once.
    const int bound = 1 + static_cast<int>(elapsed / ThreadedTransport::kIdleWait);
    EXPECT_LE(handedOver, bound);
    EXPECT_LT(handedOver, 255);
}

// A silent device whose reads a stop request can interrupt; it records how
// each read ended.
class InterruptibleSilentDevice final : public HidDevice, public ReadInterrupt {
public:
    std::size_t InputReportLength() const override { return 12; }
    std::size_t OutputReportLength() const override { return 12; }
    HidIo Read(std::span<std::uint8_t>, int timeoutMs) override {
        std::unique_lock lock(m_mutex);
        ++m_reads;
        m_lastTimeoutMs = timeoutMs;
        m_inRead = true;
        m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_interrupted; });
        if (m_interrupted) ++m_interruptedReads;
        m_inRead = false;
        return {HidStatus::Timeout, 0};
    }
    HidIo Write(std::span<const std::uint8_t> report) override {
        return {HidStatus::Ok, report.size()};
    }
    void InterruptReads() override {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
        ++m_interrupts;
        m_cv.notify_all();
    }
    void ResumeReads() override {
        std::lock_guard lock(m_mutex);
        m_interrupted = false;
    }

    int Reads() const { return Locked(m_reads); }
    int InterruptedReads() const { return Locked(m_interruptedReads); }
    int Interrupts() const { return Locked(m_interrupts); }
    int LastTimeoutMs() const { return Locked(m_lastTimeoutMs); }
    bool InRead() const { return Locked(m_inRead); }

private:
    template <class T>
    T Locked(const T& value) const {
        std::lock_guard lock(m_mutex);
        return value;
    }
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_interrupted = false;
    bool m_inRead = false;
    int m_reads = 0;
    int m_interruptedReads = 0;
    int m_interrupts = 0;
    int m_lastTimeoutMs = 0;
};

TEST(TransferInterrupt, SilentDeviceIsReadOnceAndTheStopEndsThatRead) {
    auto device = std::make_unique<InterruptibleSilentDevice>();
    TransferRings rings;
    ThreadedTransport transport;

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run on the same device");
        const int readsBefore = device->Reads();
        transport.Start(rings.For(device.get()));
        // The interrupt that ended the first run is gone: reads wait again,
        // rather than coming back at once over and over.
        ASSERT_TRUE(WaitUntil([&] { return device->Reads() > readsBefore && device->InRead(); }));
        EXPECT_EQ(device->LastTimeoutMs(), ThreadedTransport::kInterruptibleReadTimeoutMs);
        std::this_thread::sleep_for(30ms);
        // One wait on a silent device, not one every kReadTimeoutMs.
        EXPECT_LE(device->Reads() - readsBefore, 2);

        const int interruptedBefore = device->InterruptedReads();
        transport.RequestStop();
        transport.Join();
        // Without the interrupt the read would have run to its time-out.
        EXPECT_EQ(device->InterruptedReads(), interruptedBefore + 1);
        EXPECT_FALSE(device->InRead());
        EXPECT_TRUE(rings.input.Empty());
    }

    // Once joined, stop requests no longer reach the device, which may go.
    const int interrupts = device->Interrupts();
    transport.RequestStop();
    transport.Join();
    EXPECT_EQ(device->Interrupts(), interrupts);
    device.reset();
    transport.RequestStop();
}

}  // namespace
}  // namespace korvex::testing
