#pragma once
// The link's transport for virtual-time runs: instead of a reader and a
// writer thread, the runner calls Pump whenever virtual time moves (and at
// every event), on the user-interface thread. One pump does what the two
// threads would have done by then: every queued output report goes to the
// device, and every input report due is moved into the input ring while the
// ring has room.
#include <cstddef>

#include "link/link_transport.h"

namespace korvex::headless {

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
    PumpCounts Pump();

private:
    void SendQueued(PumpCounts& counts);
    void ReadDue(PumpCounts& counts);

    TransferEndpoints m_endpoints;
    bool m_running = false;
    bool m_lost = false;
};

// DialogPorts::makeTransport for virtual-time runs (context unused).
std::unique_ptr<LinkTransport> MakePumpedTransport(void* context);

}  // namespace korvex::headless
