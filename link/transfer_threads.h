#pragma once
// The desktop transport: a reader thread that moves input reports from the
// open device into the input ring, and a writer thread that sends the output
// ring's reports to the device.
//
// Each thread touches only its side of one ring (the reader the input ring's
// write index and slot, the writer the output ring's read index and slot),
// the device (Read from the reader, Write from the writer) and its own stop
// signal; the reader also calls the lost-device callback once (the dialog's
// only posts a timer to the user-interface thread).
// No lock guards the rings: the hand-over rests on ReportRing's
// release/acquire indices. Neither thread polls while its device or ring is
// quiet, where it can be woken instead: the writer sleeps on the output
// ring's wake counter, and the reader of a device with ReadInterrupt waits
// in Read until a report comes or a stop request interrupts it.
//
// Each time the reader wakes it takes every report the device has queued,
// not just one: the rest of the batch by HidDevice::ReadQueued, which a
// device may answer by the time of the batch's first read. An owner that empties the input ring only every so often
// (the dialog's 40 ms tick) gives that period and notes each drain on the
// ring: the reader then sleeps after every batch until kDrainLead before
// the next drain is due, so it wakes once per drain, and a report reaches
// the drain about kDrainLead after the device queued it (plus the device's
// own report interval). At a rate that would queue more than
// kQueuedPerBatch reports in a period (three quarters of the kernel's 64:
// the longest sleep, a step and a quarter, still leaves room for a few
// milliseconds of the reader's own lateness), the period is cut into equal
// steps ending kDrainLead before the drain: up to 1,200 reports a second
// the reader wakes once per drain. A late drain does not hold the reader
// back: it wakes a step and a quarter after its last batch at the latest.
// Until the owner has noted a drain, the
// reader sleeps half a step. Without a
// period (a terminal action waiting for each reply), while reports come
// faster than kBatchPace / 2 apart the reader sleeps kBatchPace between
// batches instead of waking for each report. A device that times each read
// (a link recording, HidDevice::TimesEachRead) is read report by report as
// they come, whatever the owner's period, so each keeps its arrival time;
// the wake-ups are the price of an exact recording. A report that
// finds the input ring full is still read (left in the device it would be
// lost there unseen once the device's own queue overflows) and counted as
// the ring's overflow.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "link/link_transport.h"
#include "link/read_interrupt.h"
#include "link/report_ring.h"
#include "platform/hid_host.h"

namespace korvex {

// A one-way stop request that a thread can poll or wait on with a time-out.
// Set may be called any number of times from any thread.
class StopSignal {
public:
    void Set();
    bool IsSet() const { return m_set.load(std::memory_order_acquire); }
    // Waits up to timeout (real time) for the signal; true when it is set.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Waits until deadline (steady clock) for the signal; true when it is set.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    // Waits without time-out.
    void Wait();

private:
    std::atomic<bool> m_set{false};
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

class ThreadedTransport final : public LinkTransport {
public:
    // Read time-out of one reader pass: the longest a stop request waits while
    // a read is outstanding.
    static constexpr int kReadTimeoutMs = 2;
    // The same on a device whose reads a stop interrupts (ReadInterrupt): a
    // silent device then costs a wake-up every half second, not 500 a
    // second. Only a bound in case a device fails to wake its reader.
    static constexpr int kInterruptibleReadTimeoutMs = 500;
    // The reader's back-off after a failed read. (The writer sleeps until
    // woken.)
    static constexpr std::chrono::milliseconds kIdleWait{5};
    // The reader's sleep between batches while reports come fast.
    static constexpr std::chrono::milliseconds kBatchPace{8};
    // How long before the owner's next drain is due the reader hands over
    // its batch: room for the reader's own late wake-up.
    static constexpr std::chrono::milliseconds kDrainLead{5};
    // Most reports the device should queue in a step between two batches:
    // three quarters of the kernel's hidraw queue of 64, so that a step and
    // a quarter (60) still fits. At 1,000 reports a second (40 a tick) the
    // reader wakes once per tick.
    static constexpr int kQueuedPerBatch = 48;
    static constexpr int kMaxBatchesPerPeriod = 4;
    // Most reports taken in one batch: a device that always has one ready
    // still lets the reader sleep.
    static constexpr int kMaxBatch = InputRing::kSlots;

    ThreadedTransport() = default;
    // drainPeriod: how often the owner empties the input ring (counted from
    // the drain it notes on the ring). Zero: the owner takes reports as they
    // come.
    explicit ThreadedTransport(std::chrono::milliseconds drainPeriod)
        : m_drainPeriod(drainPeriod) {}
    // Stops and joins the threads if the owner did not.
    ~ThreadedTransport() override;
    ThreadedTransport(const ThreadedTransport&) = delete;
    ThreadedTransport& operator=(const ThreadedTransport&) = delete;

    // Starts the reader, then the writer. A transport that is still running
    // is stopped and joined first.
    void Start(TransferEndpoints endpoints) override;
    void RequestStop() override;
    // Requests the stop too, so a Join can never wait forever.
    void Join() override;

    // True once the reader has seen the device go (for tests and logs).
    bool DeviceLost() const { return m_lost.load(std::memory_order_acquire); }
    std::uint64_t FailedWrites() const override {
        return m_failedWrites.load(std::memory_order_acquire);
    }

    // How many batches the reader takes per drain period, after a batch of
    // `taken` reports `since` the one before: enough that none leaves more
    // than kQueuedPerBatch in the device's queue, 1 to kMaxBatchesPerPeriod.
    static int BatchesPerPeriod(int taken, std::chrono::steady_clock::duration since,
                                std::chrono::milliseconds period);
    // When the reader, after a batch at `now`, takes the next one: the period
    // is cut into `slices` equal steps ending kDrainLead before each drain
    // due (one period after the last noted drain, and on in whole periods
    // when the owner is late); the next is the first of those times more
    // than half a step (less the lead) ahead, so a batch taken at one serves
    // it and the reader goes on to the next, and a reader woken early by a
    // report after a quiet spell hands over just before the coming drain.
    // Never more than a step and a quarter away, whatever the owner does. No
    // drain noted yet (the clock's epoch): half a step from now.
    static std::chrono::steady_clock::time_point NextBatch(
        std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point drained,
        std::chrono::milliseconds period, int slices = 1);

private:
    enum class ReadOutcome { Took, Nothing, Failed, Lost };
    // One read into the ring's free slot, or, when the ring is full, into
    // spill and counted as an overflow. queued: a report of the batch after
    // its first (HidDevice::ReadQueued), timeoutMs unused.
    ReadOutcome ReadOne(std::span<std::uint8_t> spill, int timeoutMs, bool queued = false);
    void ReaderLoop();
    void WriterLoop();

    std::chrono::milliseconds m_drainPeriod{0};
    std::function<void()> m_onDeviceLost;
    HidDevice* m_device = nullptr;
    ReadInterrupt* m_interrupt = nullptr;  // the device's, if it has one; set while running
    InputRing* m_input = nullptr;
    OutputRing* m_output = nullptr;
    std::unique_ptr<StopSignal> m_readerStop;
    std::unique_ptr<StopSignal> m_writerStop;
    std::atomic<bool> m_lost{false};
    std::atomic<std::uint64_t> m_failedWrites{0};
    std::thread m_reader;
    std::thread m_writer;
};

}  // namespace korvex
