#pragma once
// The two rings a transport moves one device's reports through, for tests
// that run a transport without a dialog. Declare the transport after them,
// so it is joined before they go.
#include <cstddef>

#include "link/link_transport.h"
#include "link/report_ring.h"
#include "platform/hid_host.h"

namespace korvex::testing {

struct TransferRings {
    explicit TransferRings(std::size_t inLength = 12, std::size_t outLength = 12) {
        input.Reset(inLength);
        output.Reset(outLength);
    }
    // Endpoints for device, with no lost-device callback.
    TransferEndpoints For(HidDevice* device) { return {device, &input, &output, {}}; }

    InputRing input;
    OutputRing output;
};

}  // namespace korvex::testing
