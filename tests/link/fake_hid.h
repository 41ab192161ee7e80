#pragma once
// A scriptable HID host for the link tests. Each fake device keeps its state
// in a shared record, so a test can still read what the device received after
// the dialog has destroyed its handle, and can change what the device does
// while the link's threads run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/hid_host.h"
#include "support/wait_until.h"

namespace korvex::testing {

using Bytes = std::vector<std::uint8_t>;

// What one scripted read gives.
struct ReadStep {
    HidStatus status = HidStatus::Ok;
    Bytes bytes;  // for Ok
};

struct WrittenReport {
    std::uint32_t time = 0;  // the dialog's clock when the write came in
    Bytes bytes;
};

class FakeDeviceState {
public:
    FakeDeviceState(std::size_t inLen, std::size_t outLen, Clock* clock)
        : inputLength(inLen), outputLength(outLen), m_clock(clock) {}

    const std::size_t inputLength;
    const std::size_t outputLength;

    // ---- script side (test thread) -------------------------------------
    void PushRead(ReadStep step) {
        {
            std::lock_guard lock(m_mutex);
            if (m_queueLimit > 0 && m_script.size() >= m_queueLimit) {
                ++m_dropped;
                return;
            }
            m_script.push_back(std::move(step));
        }
        m_cv.notify_all();
    }
    // As the kernel's hidraw queue does: a report that comes while this
    // many wait unread is dropped (DroppedReports counts them).
    void LimitQueue(std::size_t reports) {
        std::lock_guard lock(m_mutex);
        m_queueLimit = reports;
    }
    int DroppedReports() const {
        std::lock_guard lock(m_mutex);
        return m_dropped;
    }
    void PushReport(Bytes bytes) { PushRead({HidStatus::Ok, std::move(bytes)}); }
    // Every read from now on fails as unplugged; writes too.
    void Unplug() {
        {
            std::lock_guard lock(m_mutex);
            m_unplugged = true;
        }
        m_cv.notify_all();
    }
    // When set, every read without a scripted step gives this report at once
    // (a shifter that always has something to say).
    void SetEndlessReport(Bytes bytes) {
        std::lock_guard lock(m_mutex);
        m_endless = std::move(bytes);
    }

    // ---- what happened -------------------------------------------------
    int Reads() const { return m_reads.load(); }
    int DisconnectedReads() const { return m_disconnectedReads.load(); }
    // Reads that found nothing, waited and were woken by a report: the
    // reader's wake-ups by the device.
    int WaitedReads() const { return m_waitedReads.load(); }
    bool InRead() const { return m_inRead.load(); }
    bool Destroyed() const { return m_destroyed.load(); }
    // A handle was destroyed while a thread was still inside Read or Write.
    bool DestroyedWhileBusy() const { return m_destroyedWhileBusy.load(); }
    std::vector<WrittenReport> Writes() const {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }
    std::size_t WriteCount() const {
        std::lock_guard lock(m_mutex);
        return m_writes.size();
    }
    bool WaitForWrites(std::size_t n) const {
        return WaitUntil([&] { return WriteCount() >= n; });
    }

    // ---- device side (the link's threads) ------------------------------
    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) {
        m_inRead = true;
        ++m_reads;
        std::unique_lock lock(m_mutex);
        const auto ready = [&] { return m_unplugged || !m_script.empty() || !m_endless.empty(); };
        const bool readyAtOnce = ready();
        // A read without a time-out never waits, and is never counted as
        // woken: a zero wait_for still lets go of the lock under some thread
        // libraries (winpthreads), and a report pushed meanwhile would count.
        const bool waits = timeoutMs > 0 && !readyAtOnce;
        if (waits) m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        HidIo io;
        if (!m_script.empty()) {
            ReadStep step = std::move(m_script.front());
            m_script.pop_front();
            io = Deliver(step, buf);
        } else if (m_unplugged) {
            io.status = HidStatus::Disconnected;
        } else if (!m_endless.empty()) {
            io = Deliver({HidStatus::Ok, m_endless}, buf);
        } else {
            io.status = HidStatus::Timeout;
        }
        if (io.status == HidStatus::Disconnected) ++m_disconnectedReads;
        if (io.status == HidStatus::Ok && waits) ++m_waitedReads;
        m_inRead = false;
        return io;
    }
    HidIo Write(std::span<const std::uint8_t> report) {
        m_inWrite = true;
        HidIo io;
        {
            std::lock_guard lock(m_mutex);
            m_writes.push_back(
                {m_clock ? m_clock->TimeGetTime() : 0u, Bytes(report.begin(), report.end())});
            io.status = m_unplugged ? HidStatus::Disconnected : HidStatus::Ok;
            io.bytes = m_unplugged ? 0 : report.size();
        }
        m_inWrite = false;
        return io;
    }
    void HandleDestroyed() {
        if (m_inRead || m_inWrite) m_destroyedWhileBusy = true;
        m_destroyed = true;
    }

private:
    HidIo Deliver(const ReadStep& step, std::span<std::uint8_t> buf) {
        HidIo io;
        io.status = step.status;
        if (step.status == HidStatus::Ok) {
            io.bytes = std::min(step.bytes.size(), buf.size());
            std::copy_n(step.bytes.begin(), io.bytes, buf.begin());
        }
        if (step.status == HidStatus::Disconnected) m_unplugged = true;
        return io;
    }

    Clock* m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<ReadStep> m_script;
    std::size_t m_queueLimit = 0;  // 0: unbounded
    int m_dropped = 0;
    Bytes m_endless;
    bool m_unplugged = false;
    std::vector<WrittenReport> m_writes;
    std::atomic<int> m_reads{0};
    std::atomic<int> m_disconnectedReads{0};
    std::atomic<int> m_waitedReads{0};
    std::atomic<bool> m_inRead{false};
    std::atomic<bool> m_inWrite{false};
    std::atomic<bool> m_destroyed{false};
    std::atomic<bool> m_destroyedWhileBusy{false};
};

class FakeDevice final : public HidDevice {
public:
    explicit FakeDevice(std::shared_ptr<FakeDeviceState> state) : m_state(std::move(state)) {}
    ~FakeDevice() override { m_state->HandleDestroyed(); }
    std::size_t InputReportLength() const override { return m_state->inputLength; }
    std::size_t OutputReportLength() const override { return m_state->outputLength; }
    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
        return m_state->Read(buf, timeoutMs);
    }
    HidIo Write(std::span<const std::uint8_t> report) override { return m_state->Write(report); }

private:
    std::shared_ptr<FakeDeviceState> m_state;
};

// One attached device as the host lists it, and how opening it goes.
struct FakeEntry {
    HidDeviceInfo info;
    std::shared_ptr<FakeDeviceState> state;  // null: the open fails
    bool permissionDenied = false;
    std::string error = "no such device";
};

class FakeHidHost final : public HidHost {
public:
    explicit FakeHidHost(Clock* clock = nullptr) : m_clock(clock) {}

    // Attaches a shifter (or any device) and returns its state.
    std::shared_ptr<FakeDeviceState> Attach(const std::string& path, std::size_t inLen = 12,
                                            std::size_t outLen = 12, std::uint16_t vendor = 0x3A5E,
                                            std::uint16_t product = 0xC17B) {
        auto state = std::make_shared<FakeDeviceState>(inLen, outLen, m_clock);
        entries.push_back({{path, vendor, product}, state});
        return state;
    }
    // Attaches a device whose open fails.
    void AttachUnopenable(const std::string& path, bool permissionDenied, std::string error) {
        entries.push_back({{path, 0x3A5E, 0xC17B}, nullptr, permissionDenied, std::move(error)});
    }
    void DetachAll() { entries.clear(); }

    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override {
        // Like a host that filters badly: the dialog must check the ids
        // itself.
        std::vector<HidDeviceInfo> out;
        for (auto& e : entries) out.push_back(e.info);
        return out;
    }
    HidOpenResult Open(const std::string& path) override {
        opened.push_back(path);
        HidOpenResult result;
        for (auto& e : entries) {
            if (e.info.path != path) continue;
            if (!e.state) {
                result.permissionDenied = e.permissionDenied;
                result.error = e.error;
                return result;
            }
            result.device = std::make_unique<FakeDevice>(e.state);
            return result;
        }
        result.error = "no such device";
        return result;
    }

    std::vector<FakeEntry> entries;
    std::vector<std::string> opened;  // every Open call, in order

private:
    Clock* m_clock;
};

}  // namespace korvex::testing
