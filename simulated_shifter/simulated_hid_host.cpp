#include <atomic>
#include <chrono>
#include <optional>

#include "link/read_interrupt.h"
#include "link/shifter_contract.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::sim {
namespace {

// One open handle's view of its device: lost for good once unplugged.
struct Connection {
    // Atomic because reads and writes check it without taking the port's mutex.
    std::atomic<bool> lost{false};
};

// A place a shifter can be plugged into.
struct Port {
    std::shared_ptr<SimulatedShifter> shifter;
    std::mutex mutex;
    bool attached = false;
    std::vector<std::shared_ptr<Connection>> open;  // guarded by mutex

    // Status reports flow while at least one handle is open.
    void Opened(const std::shared_ptr<Connection>& c) {
        // Open checks attachment too, but lets go of the mutex before the handle is built, so the
        // port may have been unplugged since. Such a handle starts out lost and its first read or
        // write reports Disconnected.
        std::lock_guard lock(mutex);
        if (!attached) {  // pulled out while being opened
            c->lost = true;
            return;
        }
        open.push_back(c);
        // A repeat call while linked changes nothing, so a second handle does not restart the
        // report clock.
        shifter->SetLinked(true);
    }
    void Closed(const std::shared_ptr<Connection>& c) {
        std::lock_guard lock(mutex);
        std::erase(open, c);
        // A lost handle is no longer in the list, and Unplugged has already dropped the link.
        if (open.empty() && !c->lost) shifter->SetLinked(false);
    }
    void Unplugged() {
        std::lock_guard lock(mutex);
        attached = false;
        // Handles must be marked lost before SetLinked wakes the readers. The other way round, a
        // woken reader could still find its handle good, take the new wake count and go back to
        // waiting.
        for (auto& c : open) c->lost = true;
        open.clear();
        shifter->SetLinked(false);  // also wakes waiting readers
    }
};

// Its reads wait for the shifter's next report, however far off, unless
// interrupted: a stop request wakes a waiting reader at once.
class SimulatedDevice final : public HidDevice, public ReadInterrupt {
public:
    SimulatedDevice(std::shared_ptr<Port> port, std::shared_ptr<std::atomic<bool>> virtualTime)
        : m_port(std::move(port)),
          m_shifter(m_port->shifter),
          m_virtualTime(std::move(virtualTime)),
          m_connection(std::make_shared<Connection>()),
          m_inputLength(m_shifter->InputReportLength()),
          m_outputLength(m_shifter->OutputReportLength()) {
        m_port->Opened(m_connection);
    }
    ~SimulatedDevice() override { m_port->Closed(m_connection); }

    std::size_t InputReportLength() const override { return m_inputLength; }
    std::size_t OutputReportLength() const override { return m_outputLength; }

    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
        using Steady = std::chrono::steady_clock;
        // Counted from the first look that finds nothing: a report already
        // due (most reads of a batch) costs no clock read.
        std::optional<Steady::time_point> deadline;
        for (;;) {
            // Taken before looking, so a wake-up in between is not missed.
            const std::uint64_t seen = m_shifter->WakeCount();
            if (m_connection->lost) return {HidStatus::Disconnected, 0};
            // Looked at after the wake count: an interrupt that comes later
            // changes that count, so the wait below cannot miss it.
            if (m_interrupted.load(std::memory_order_acquire)) return {HidStatus::Timeout, 0};
            // Our report length, like a device opened with it; a short
            // buffer gets the start of the report, as from the kernel.
            if (const auto n =
                    m_shifter->TakeDueReport(buf.first(std::min(buf.size(), m_inputLength)))) {
                return {HidStatus::Ok, *n};
            }
            if (m_virtualTime->load()) return {HidStatus::Timeout, 0};
            const Steady::time_point now = Steady::now();
            if (!deadline) deadline = now + std::chrono::milliseconds(std::max(0, timeoutMs));
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now);
            if (left.count() <= 0) return {HidStatus::Timeout, 0};
            m_shifter->WaitForReport(seen, static_cast<std::uint32_t>(left.count()));
        }
    }

    // By the shifter's time at the last Read: no clock read, no wait.
    HidIo ReadQueued(std::span<std::uint8_t> buf) override {
        if (m_connection->lost) return {HidStatus::Disconnected, 0};
        if (m_interrupted.load(std::memory_order_acquire)) return {HidStatus::Timeout, 0};
        if (const auto n =
                m_shifter->TakeQueuedReport(buf.first(std::min(buf.size(), m_inputLength)))) {
            return {HidStatus::Ok, *n};
        }
        return {HidStatus::Timeout, 0};
    }

    void InterruptReads() override {
        // Set before the wake-up, so that a woken reader finds it. It stays set until ResumeReads,
        // and reads in between return Timeout even if a report is due.
        m_interrupted.store(true, std::memory_order_release);
        m_shifter->Wake();
    }
    void ResumeReads() override { m_interrupted.store(false, std::memory_order_release); }

    HidIo Write(std::span<const std::uint8_t> report) override {
        if (m_connection->lost) return {HidStatus::Disconnected, 0};
        if (report.empty()) return {HidStatus::Error, 0};
        // The firmware sees at most one output report's worth of bytes.
        m_shifter->ReceiveOutputReport(report.first(std::min(report.size(), m_outputLength)));
        // Claims the full size even when the tail was cut: 80 bytes sent with an output length of
        // 64 return 80, though the shifter saw 64.
        return {HidStatus::Ok, report.size()};
    }

private:
    // Shared ownership lets an open handle outlive the host that made it.
    std::shared_ptr<Port> m_port;
    std::shared_ptr<SimulatedShifter> m_shifter;
    std::shared_ptr<std::atomic<bool>> m_virtualTime;
    // The same object is in the port's list; Closed finds it there by pointer.
    std::shared_ptr<Connection> m_connection;
    // Both lengths are fixed at opening; a later SetReportLengths shows in handles opened
    // afterwards.
    std::size_t m_inputLength;
    std::size_t m_outputLength;
    std::atomic<bool> m_interrupted{false};
};

}  // namespace

struct SimulatedHidHost::State {
    mutable std::mutex mutex;
    std::vector<std::pair<std::string, std::shared_ptr<Port>>> ports;  // in order added
    // Handles share this flag, so a change reaches those already open. The pointer itself is not
    // replaced, which is why it is read without the mutex.
    std::shared_ptr<std::atomic<bool>> virtualTime = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> onDeviceChange;

    std::shared_ptr<Port> Find(const std::string& path) const {
        std::lock_guard lock(mutex);
        for (const auto& [p, port] : ports) {
            if (p == path) return port;
        }
        return nullptr;
    }
};

SimulatedHidHost::SimulatedHidHost(Clock& clock, HidHost* next)
    : m_clock(clock), m_next(next), m_state(std::make_unique<State>()) {}

SimulatedHidHost::~SimulatedHidHost() = default;

std::string SimulatedHidHost::Add(std::shared_ptr<SimulatedShifter> shifter) {
    auto port = std::make_shared<Port>();
    port->attached = shifter->Config().attached;
    port->shifter = std::move(shifter);
    std::lock_guard lock(m_state->mutex);
    // Ports are not removed, so the count gives a fresh name each time: sim:shifter0, then
    // sim:shifter1.
    std::string path = "sim:shifter" + std::to_string(m_state->ports.size());
    m_state->ports.emplace_back(path, std::move(port));
    return path;
}

void SimulatedHidHost::Plug(const std::string& path) {
    auto port = m_state->Find(path);
    if (!port) return;
    {
        std::lock_guard lock(port->mutex);
        // Plugging in an attached shifter does nothing and calls nobody. Handles lost earlier stay
        // lost; the path has to be opened again.
        if (port->attached) return;
        port->attached = true;
    }
    std::function<void()> callback;
    {
        std::lock_guard lock(m_state->mutex);
        callback = m_state->onDeviceChange;
    }
    // Called on a copy with no lock held, so the callback may use this host, even Enumerate or
    // SetOnDeviceChange, without deadlock.
    if (callback) callback();
}

void SimulatedHidHost::Unplug(const std::string& path) {
    auto port = m_state->Find(path);
    if (!port) return;
    {
        std::lock_guard lock(port->mutex);
        if (!port->attached) return;
    }
    // Handles are lost before the callback runs, so a listener already sees the device gone.
    port->Unplugged();
    std::function<void()> callback;
    {
        std::lock_guard lock(m_state->mutex);
        callback = m_state->onDeviceChange;
    }
    if (callback) callback();
}

bool SimulatedHidHost::Attached(const std::string& path) const {
    auto port = m_state->Find(path);
    if (!port) return false;
    std::lock_guard lock(port->mutex);
    return port->attached;
}

std::shared_ptr<SimulatedShifter> SimulatedHidHost::Shifter(const std::string& path) const {
    auto port = m_state->Find(path);
    return port ? port->shifter : nullptr;
}

void SimulatedHidHost::SetVirtualTime(bool virtualTime) {
    m_state->virtualTime->store(virtualTime);
}

void SimulatedHidHost::SetOnDeviceChange(std::function<void()> callback) {
    std::lock_guard lock(m_state->mutex);
    m_state->onDeviceChange = std::move(callback);
}

std::vector<HidDeviceInfo> SimulatedHidHost::Enumerate(std::uint16_t vendorId,
                                                       std::uint16_t productId) {
    std::vector<HidDeviceInfo> found;
    // Both products enumerate under the same USB identity; only the
    // product-ID register tells them apart.
    const bool matches = (vendorId == 0 || vendorId == contract::kVendorId) &&
                         (productId == 0 || productId == contract::kProductId);
    if (matches) {
        std::vector<std::pair<std::string, std::shared_ptr<Port>>> ports;
        {
            std::lock_guard lock(m_state->mutex);
            // Copied so that the host's mutex is free again before any port's mutex is taken.
            ports = m_state->ports;
        }
        for (const auto& [path, port] : ports) {
            std::lock_guard lock(port->mutex);
            if (port->attached) {
                found.push_back({path, contract::kVendorId, contract::kProductId});
            }
        }
    }
    if (m_next) {
        auto more = m_next->Enumerate(vendorId, productId);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

HidOpenResult SimulatedHidHost::Open(const std::string& path) {
    auto port = m_state->Find(path);
    if (!port) {
        if (m_next) return m_next->Open(path);
        return {nullptr, false, "no such device"};
    }
    {
        std::lock_guard lock(port->mutex);
        if (!port->attached) return {nullptr, false, "device not plugged in"};
    }
    HidOpenResult result;
    // If the port was unplugged since the check above, this still succeeds, with a handle that is
    // already lost.
    result.device = std::make_unique<SimulatedDevice>(port, m_state->virtualTime);
    return result;
}

}  // namespace korvex::sim
