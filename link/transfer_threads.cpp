// The reader and writer threads of a link.
#include "link/transfer_threads.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korvex {

void StopSignal::Set() {
    {
        std::lock_guard lock(m_mutex);
        m_set.store(true, std::memory_order_release);
    }
    m_cv.notify_all();
}

bool StopSignal::WaitFor(std::chrono::milliseconds timeout) {
    return WaitUntil(std::chrono::steady_clock::now() + timeout);
}

bool StopSignal::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_until(lock, deadline, [this] { return IsSet(); });
}

void StopSignal::Wait() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return IsSet(); });
}

ThreadedTransport::~ThreadedTransport() { Join(); }

void ThreadedTransport::Start(TransferEndpoints endpoints) {
    Join();
    m_onDeviceLost = std::move(endpoints.onDeviceLost);
    m_device = endpoints.device;
    m_input = endpoints.input;
    m_output = endpoints.output;
    m_lost.store(false, std::memory_order_relaxed);
    m_failedWrites.store(0, std::memory_order_relaxed);
    // Fresh signals for every start: a stop of an earlier run must not end
    // this one.
    m_readerStop = std::make_unique<StopSignal>();
    m_writerStop = std::make_unique<StopSignal>();
    if (!m_device || !m_input || !m_output || !m_input->Allocated() || !m_output->Allocated()) {
        return;
    }
    // No thread reads yet: an interrupt left over from an earlier run ends
    // here. Set only for a running pair, so no stop request reaches a device
    // that was never started on.
    m_interrupt = dynamic_cast<ReadInterrupt*>(m_device);
    if (m_interrupt) m_interrupt->ResumeReads();
    m_reader = std::thread([this] { ReaderLoop(); });
    m_writer = std::thread([this] { WriterLoop(); });
}

void ThreadedTransport::RequestStop() {
    if (m_readerStop) m_readerStop->Set();
    if (m_writerStop) m_writerStop->Set();
    // After the signals: the interrupted Read and the woken writer return, and
    // each thread sees its stop. Only while the threads run: the device and
    // the rings may be gone once Join has returned.
    if (m_interrupt) m_interrupt->InterruptReads();
    if (m_writer.joinable()) m_output->WakeConsumer();
}

void ThreadedTransport::Join() {
    RequestStop();
    if (m_reader.joinable()) m_reader.join();
    if (m_writer.joinable()) m_writer.join();
    // The device may go once Join has returned: no later stop request may
    // reach it.
    m_interrupt = nullptr;
}

ThreadedTransport::ReadOutcome ThreadedTransport::ReadOne(std::span<std::uint8_t> spill,
                                                          int timeoutMs, bool queued) {
    InputRing& ring = *m_input;
    const bool full = ring.Full();
    // A failed read hands over this slot as it is: all zeros, report id 0,
    // which the tick skips.
    const std::span<std::uint8_t> slot = full ? spill : ring.ProducerSlot();
    std::fill(slot.begin(), slot.end(), std::uint8_t{0});
    const HidIo io = queued ? m_device->ReadQueued(slot) : m_device->Read(slot, timeoutMs);
    switch (io.status) {
        case HidStatus::Ok:
            if (!full) {
                ring.AdvanceWrite();
            } else if (!ring.Full()) {
                // The tick made room while the read waited: not lost.
                const std::span<std::uint8_t> free = ring.ProducerSlot();
                std::copy(slot.begin(), slot.end(), free.begin());
                ring.AdvanceWrite();
            } else {
                ring.CountOverflow();
            }
            return ReadOutcome::Took;
        case HidStatus::Timeout:
            // Nothing to hand over. The short time-out (or the interrupt)
            // lets a stop through promptly.
            return ReadOutcome::Nothing;
        case HidStatus::Error:
            if (!full) ring.AdvanceWrite();
            return ReadOutcome::Failed;
        case HidStatus::Disconnected:
            if (!full) ring.AdvanceWrite();
            return ReadOutcome::Lost;
    }
    return ReadOutcome::Failed;
}

void ThreadedTransport::ReaderLoop() {
    using Steady = std::chrono::steady_clock;
    StopSignal& stop = *m_readerStop;
    const int readTimeoutMs = m_interrupt ? kInterruptibleReadTimeoutMs : kReadTimeoutMs;
    // A recorded link keeps each report's time as it is read: batches would
    // stamp a tick's reports within microseconds of each other, and after
    // output reports the program sent later.
    const bool asTheyCome = m_device->TimesEachRead();
    std::vector<std::uint8_t> spill(m_input->SlotBytes());
    Steady::time_point lastBatch = Steady::now() - kBatchPace;
    while (!stop.IsSet()) {
        // Waits for the first report, then takes those already queued
        // behind it without waiting.
        ReadOutcome outcome = ReadOne(spill, readTimeoutMs);
        int taken = 0;
        while (outcome == ReadOutcome::Took && ++taken < kMaxBatch && !stop.IsSet()) {
            outcome = ReadOne(spill, 0, true);
        }
        if (outcome == ReadOutcome::Lost) {
            // Once per link: further reads would only fail the same way,
            // and signalling again on every failure would keep pushing the
            // lost-device timer out so the link might never close. From
            // here on the reader only waits for its stop.
            m_lost.store(true, std::memory_order_release);
            if (m_onDeviceLost) m_onDeviceLost();
            stop.Wait();
            return;
        }
        if (outcome == ReadOutcome::Failed) {
            // A device that fails every read at once would otherwise fill
            // the ring with empty slots as fast as the CPU allows.
            if (stop.WaitFor(kIdleWait)) return;
            continue;
        }
        if (taken == 0 || asTheyCome) continue;
        const Steady::time_point now = Steady::now();
        const Steady::duration since = now - lastBatch;
        lastBatch = now;
        if (m_drainPeriod.count() > 0) {
            // Those that come meanwhile wait in the device's queue (the
            // kernel's holds 64) for the batch just before the next drain,
            // or for one of the batches the period is cut into at a rate
            // that would fill more than half of that queue.
            const int slices = BatchesPerPeriod(taken, since, m_drainPeriod);
            if (stop.WaitUntil(NextBatch(now, m_input->LastDrained(), m_drainPeriod, slices))) {
                return;
            }
            continue;
        }
        const bool fast = taken > 1 || since < kBatchPace / 2;
        if (fast && stop.WaitFor(kBatchPace)) return;
    }
}

int ThreadedTransport::BatchesPerPeriod(int taken, std::chrono::steady_clock::duration since,
                                        std::chrono::milliseconds period) {
    if (since <= std::chrono::steady_clock::duration::zero()) return 1;
    // Reports a period brings at the rate this batch shows.
    const double perPeriod = taken * (std::chrono::duration<double>(period) / since);
    const int slices = static_cast<int>(std::ceil(perPeriod / kQueuedPerBatch));
    return std::clamp(slices, 1, kMaxBatchesPerPeriod);
}

std::chrono::steady_clock::time_point ThreadedTransport::NextBatch(
    std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point drained,
    std::chrono::milliseconds period, int slices) {
    using Steady = std::chrono::steady_clock;
    slices = std::clamp(slices, 1, kMaxBatchesPerPeriod);
    const Steady::duration step = Steady::duration(period) / slices;
    if (drained == Steady::time_point{}) return now + step / 2;
    const Steady::duration lead = std::min<Steady::duration>(kDrainLead, step / 4);
    // The hand-over times form a lattice of steps through base, the one just
    // before the next drain due; k counts whole steps from base to half a
    // step (less the lead) after now, rounded towards minus infinity.
    const Steady::time_point base = drained + period - lead;
    const Steady::duration ahead = now + step / 2 - lead - base;
    auto k = ahead / step;
    if (ahead < Steady::duration::zero() && k * step != ahead) --k;
    const Steady::time_point next = base + (k + 1) * step;
    return std::min(next, now + step + step / 4);
}

void ThreadedTransport::WriterLoop() {
    StopSignal& stop = *m_writerStop;
    OutputRing& ring = *m_output;
    while (!stop.IsSet()) {
        // Sleeps until a report is queued or the stop comes: an idle writer
        // costs nothing. The token is taken before looking, so a hand-over or
        // a stop in between ends the wait at once.
        const std::uint32_t token = ring.WakeToken();
        if (ring.Empty()) {
            if (stop.IsSet()) break;
            ring.WaitForWake(token);
            continue;
        }
        // The whole slot, report id in byte 0. A failed write loses its
        // report: the commands carry no sequence that a retry could keep.
        if (m_device->Write(ring.ConsumerSlot()).status != HidStatus::Ok) {
            m_failedWrites.fetch_add(1, std::memory_order_release);
        }
        ring.AdvanceRead();
    }
}

}  // namespace korvex
