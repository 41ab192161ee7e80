#pragma once
// The link's transport for virtual-time runs: instead of a reader and a
// writer thread, the runner calls Pump whenever virtual time moves (and at
// every event), on the user-interface thread. One pump does what the two
// threads would have done by then: every queued output report goes to the
// device, and every input report due is moved into the input ring while the
// ring has room.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "link/link_transport.h"
#include "manual_ports/virtual_loop.h"

namespace korvex {

struct PumpCounts {
    std::size_t sent = 0;      // output reports written
    std::size_t received = 0;  // input slots handed over (zero slots included)
};

class PumpedTransport final : public LinkTransport {
public:
    void Start(TransferEndpoints endpoints) override;
    void RequestStop() override { m_running = false; }
    void Join() override {}

    bool Running() const { return m_running; }
    // The device said it is gone; reading has stopped for this link.
    bool Lost() const { return m_lost; }
    std::uint64_t FailedWrites() const override { return m_failedWrites; }
    PumpCounts Pump();

private:
    void SendQueued(PumpCounts& counts);
    void ReadDue(PumpCounts& counts);

    TransferEndpoints m_endpoints;
    bool m_running = false;
    bool m_lost = false;
    std::uint64_t m_failedWrites = 0;
};

// DialogPorts::makeTransport for virtual-time runs (context unused).
std::unique_ptr<LinkTransport> MakePumpedTransport(void* context);

// The loop's pump and report hooks for a link on a PumpedTransport: each pump
// moves the link's reports and applies the timer starts the threads would
// have posted; the loop wakes when the device has its next report due.
// transport: the link's transport now (null or another kind: nothing
// moves); nextDeviceEvent: the device's clock value of its next report.
VirtualLoop::Hooks PumpedLinkHooks(VirtualLoop& loop, std::function<LinkTransport*()> transport,
                                   std::function<std::uint32_t()> nextDeviceEvent);

}  // namespace korvex
