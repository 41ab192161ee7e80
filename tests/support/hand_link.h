#pragma once
// A shifter whose reports the test moves by hand: a host that lists it at a
// path, a device of given report lengths that never reads or writes by
// itself, and a link transport that starts no thread but hands the test the
// link's two rings. The dialog detects and opens it as it would a real one;
// the test then plays reader and writer on one thread.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "link/link_transport.h"
#include "link/shifter_contract.h"
#include "platform/hid_host.h"

namespace korvex::testing {

using Report = std::vector<std::uint8_t>;

// The rings of the link opened last, as its transport was given them.
class HandLine {
public:
    // The link's transport has started on these rings.
    void Attach(const TransferEndpoints& endpoints) {
        m_endpoints = endpoints;
        m_running = true;
        m_lost = false;
    }
    // The transport was stopped: no more reports move. The rings stay the
    // link's until it frees them, so what was left queued can still be read.
    void Detach() {
        m_running = false;
        m_lost = false;
    }
    bool Running() const { return m_running; }

    // Puts one input report into the input ring as the reader would; false
    // when the link is not running or the ring is full.
    bool Feed(std::span<const std::uint8_t> report) {
        if (!m_running || m_endpoints.input == nullptr) return false;
        InputRing& ring = *m_endpoints.input;
        if (!ring.Allocated() || ring.Full()) return false;
        auto slot = ring.ProducerSlot();
        std::fill(slot.begin(), slot.end(), 0);
        std::copy_n(report.begin(), std::min(report.size(), slot.size()), slot.begin());
        ring.AdvanceWrite();
        return true;
    }

    // As the writer does: every queued output report leaves the ring, oldest
    // first, and goes to onSent (the device), then to the sent log. Once the
    // device is gone each write fails (counted) but still leaves the ring.
    void Send() {
        if (!m_lost && (!m_running || stalled)) return;
        for (Report& r : TakeQueued()) {
            if (m_lost) {
                ++failedWrites;
            } else if (onSent) {
                onSent(r);
            }
            m_sent.push_back(std::move(r));
        }
    }

    // The writer sends only the oldest report queued (one with stalled set).
    void SendOne() {
        OutputRing* ring = m_endpoints.output;
        if (!m_running || ring == nullptr || !ring->Allocated() || ring->Empty()) return;
        auto slot = ring->ConsumerSlot();
        Report r(slot.begin(), slot.end());
        ring->AdvanceRead();
        if (onSent) onSent(r);
        m_sent.push_back(std::move(r));
    }

    // What the writer sent, then what is still queued, oldest first; both
    // are taken, so the next call starts after them.
    std::vector<Report> TakeOutput() {
        std::vector<Report> out = std::move(m_sent);
        m_sent.clear();
        for (Report& r : TakeQueued()) out.push_back(std::move(r));
        return out;
    }

    // The device went away: the reader tells the link (once).
    void Unplug() {
        if (!m_running) return;
        m_running = false;
        m_lost = true;
        if (m_endpoints.onDeviceLost) m_endpoints.onDeviceLost();
    }

    // The writer is held up: nothing leaves the output ring until this is
    // cleared (or the device is gone).
    bool stalled = false;
    // Writes the device refused; a test that makes the device refuse counts
    // them here.
    std::uint64_t failedWrites = 0;
    // The device's side of each report sent (a fake shifter's firmware).
    std::function<void(const Report&)> onSent;

private:
    std::vector<Report> TakeQueued() {
        std::vector<Report> out;
        OutputRing* ring = m_endpoints.output;
        if (ring == nullptr || !ring->Allocated()) return out;
        while (!ring->Empty()) {
            auto slot = ring->ConsumerSlot();
            out.emplace_back(slot.begin(), slot.end());
            ring->AdvanceRead();
        }
        return out;
    }

    TransferEndpoints m_endpoints;
    bool m_running = false;
    bool m_lost = false;  // unplugged while running
    std::vector<Report> m_sent;
};

// The link's transport: it only tells the line which rings to move.
class HandTransport final : public LinkTransport {
public:
    explicit HandTransport(HandLine& line) : m_line(line) {}
    void Start(TransferEndpoints endpoints) override { m_line.Attach(endpoints); }
    void RequestStop() override { m_line.Detach(); }
    void Join() override { m_line.Detach(); }
    std::uint64_t FailedWrites() const override { return m_line.failedWrites; }

private:
    HandLine& m_line;
};

// DialogPorts::makeTransport: context is the HandLine.
inline std::unique_ptr<LinkTransport> MakeHandTransport(void* context) {
    return std::make_unique<HandTransport>(*static_cast<HandLine*>(context));
}

// Never reads or writes by itself: the transport above moves nothing through it.
class HandDevice final : public HidDevice {
public:
    HandDevice(std::size_t inputLength, std::size_t outputLength)
        : m_input(inputLength), m_output(outputLength) {}
    std::size_t InputReportLength() const override { return m_input; }
    std::size_t OutputReportLength() const override { return m_output; }
    HidIo Read(std::span<std::uint8_t>, int) override { return {HidStatus::Timeout, 0}; }
    HidIo Write(std::span<const std::uint8_t> report) override {
        return {HidStatus::Ok, report.size()};
    }

private:
    std::size_t m_input;
    std::size_t m_output;
};

// Lists the shifters plugged in, under the one USB identity both products
// share; the paths opened are kept.
class HandHost final : public HidHost {
public:
    struct Plugged {
        std::string path;
        std::size_t inputLength = contract::kMinReportLength;
        std::size_t outputLength = contract::kMinReportLength;
    };
    void Plug(Plugged shifter) { m_plugged.push_back(std::move(shifter)); }
    void UnplugAll() { m_plugged.clear(); }

    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override {
        std::vector<HidDeviceInfo> found;
        for (const Plugged& p : m_plugged) {
            found.push_back({p.path, contract::kVendorId, contract::kProductId});
        }
        return found;
    }
    HidOpenResult Open(const std::string& path) override {
        opened.push_back(path);
        for (const Plugged& p : m_plugged) {
            if (p.path == path) {
                HidOpenResult r;
                r.device = std::make_unique<HandDevice>(p.inputLength, p.outputLength);
                return r;
            }
        }
        return {nullptr, false, "no such device"};
    }

    std::vector<std::string> opened;

private:
    std::vector<Plugged> m_plugged;
};

}  // namespace korvex::testing
