#include "manual_ports/pumped_transport.h"

#include <algorithm>

namespace korvex {

void PumpedTransport::Start(TransferEndpoints endpoints) {
    m_endpoints = std::move(endpoints);
    m_running = true;
    m_lost = false;
    m_failedWrites = 0;
}

PumpCounts PumpedTransport::Pump() {
    PumpCounts counts;
    if (!m_running || !m_endpoints.device || !m_endpoints.input || !m_endpoints.output) {
        return counts;
    }
    SendQueued(counts);
    ReadDue(counts);
    return counts;
}

void PumpedTransport::SendQueued(PumpCounts& counts) {
    HidDevice& device = *m_endpoints.device;
    OutputRing& ring = *m_endpoints.output;
    if (!ring.Allocated()) return;
    while (!ring.Empty()) {
        // The whole slot, as the writer thread sends it. A failed write loses
        // its report, as on the real link; the next report is still sent.
        if (device.Write(ring.ConsumerSlot()).status != HidStatus::Ok) ++m_failedWrites;
        ring.AdvanceRead();
        ++counts.sent;
    }
}

void PumpedTransport::ReadDue(PumpCounts& counts) {
    if (m_lost) return;
    HidDevice& device = *m_endpoints.device;
    InputRing& ring = *m_endpoints.input;
    if (!ring.Allocated()) return;
    while (!ring.Full()) {
        auto slot = ring.ProducerSlot();
        std::fill(slot.begin(), slot.end(), 0);
        const HidIo io = device.Read(slot, 0);
        switch (io.status) {
            case HidStatus::Ok:
                ring.AdvanceWrite();
                ++counts.received;
                continue;
            case HidStatus::Timeout:
                return;
            case HidStatus::Error:
                // Hand over a zero slot (report id 0, which the tick skips),
                // and look again at the next pump rather than spin here.
                std::fill(slot.begin(), slot.end(), 0);
                ring.AdvanceWrite();
                ++counts.received;
                return;
            case HidStatus::Disconnected:
                std::fill(slot.begin(), slot.end(), 0);
                ring.AdvanceWrite();
                ++counts.received;
                m_lost = true;
                if (m_endpoints.onDeviceLost) m_endpoints.onDeviceLost();
                return;
        }
    }
}

std::unique_ptr<LinkTransport> MakePumpedTransport(void* context) {
    (void)context;
    return std::make_unique<PumpedTransport>();
}

VirtualLoop::Hooks PumpedLinkHooks(VirtualLoop& loop, std::function<LinkTransport*()> transport,
                                   std::function<std::uint32_t()> nextDeviceEvent) {
    VirtualLoop::Hooks hooks;
    hooks.pump = [&loop, transport] {
        if (auto* t = dynamic_cast<PumpedTransport*>(transport())) t->Pump();
        loop.Timers().DeliverPosted();
    };
    hooks.nextReport = [&loop, transport, next = std::move(nextDeviceEvent)] {
        auto* t = dynamic_cast<PumpedTransport*>(transport());
        std::optional<std::uint64_t> at;
        if (!t || !t->Running() || t->Lost()) return at;
        auto delta = static_cast<std::int32_t>(next() - loop.Clock().TimeGetTime());
        // Due already but not taken (the input ring is full): look again a
        // millisecond later, once the tick may have made room.
        if (delta <= 0) delta = 1;
        at = loop.Now() + static_cast<std::uint64_t>(delta);
        return at;
    };
    return hooks;
}

}  // namespace korvex
