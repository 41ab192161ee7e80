#pragma once
#include <cstdint>
#include <functional>

#include "link/report_ring.h"
#include "platform/hid_host.h"

namespace korvex {

// What one run of a transport works on. The device and the rings must stay
// valid until Join has returned.
struct TransferEndpoints {
    HidDevice* device = nullptr;
    InputRing* input = nullptr;
    OutputRing* output = nullptr;
    // Called once when the device is gone (from the reader's thread on the
    // threaded transport).
    std::function<void()> onDeviceLost;
};

// Moves reports between an open device and a link's two rings. The desktop
// program runs the reader and writer threads; headless runs replace them by a
// pump driven from the virtual clock. User-interface thread only.
class LinkTransport {
public:
    virtual ~LinkTransport() = default;
    // Starts moving reports between the endpoints' device and rings. The
    // rings must have been reset for this link.
    virtual void Start(TransferEndpoints endpoints) = 0;
    // Stop request; safe to repeat, and safe when not started.
    virtual void RequestStop() = 0;
    // Waits until nothing touches the rings or the device any more (joins the
    // threads; an outstanding transfer is finished or cancelled first).
    virtual void Join() = 0;
    // Output reports the device refused since Start, each lost (any thread;
    // counted before the report leaves the output ring, so a caller that
    // sees the ring empty sees every failure of what it queued).
    virtual std::uint64_t FailedWrites() const = 0;
};

}  // namespace korvex
