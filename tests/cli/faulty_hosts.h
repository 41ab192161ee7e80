#pragma once
// Hosts that fail as a real machine can: a shifter this user may not open,
// and one that goes away while its stored values are being read.
#include <atomic>
#include <memory>
#include <span>

#include "link/shifter_contract.h"
#include "platform/hid_host.h"

namespace korvex::cli::testing {

// One shifter this user may not open.
class DeniedHost final : public HidHost {
public:
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override {
        return {{"/dev/hidraw9", contract::kVendorId, contract::kProductId}};
    }
    HidOpenResult Open(const std::string&) override {
        HidOpenResult r;
        r.permissionDenied = true;
        r.error = "permission denied";
        return r;
    }
};

// The inner host's shifters, each unplugged the moment it is asked for its
// H8 block: every later read and write finds it gone.
class UnplugMidReadHost final : public HidHost {
public:
    explicit UnplugMidReadHost(HidHost& inner) : m_inner(inner) {}
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t v, std::uint16_t p) override {
        return m_inner.Enumerate(v, p);
    }
    HidOpenResult Open(const std::string& path) override {
        HidOpenResult r = m_inner.Open(path);
        if (r.device) r.device = std::make_unique<Device>(std::move(r.device));
        return r;
    }

private:
    class Device final : public HidDevice {
    public:
        explicit Device(std::unique_ptr<HidDevice> d) : m_d(std::move(d)) {}
        std::size_t InputReportLength() const override { return m_d->InputReportLength(); }
        std::size_t OutputReportLength() const override { return m_d->OutputReportLength(); }
        HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
            if (m_gone.load()) return {HidStatus::Disconnected, 0};
            return m_d->Read(buf, timeoutMs);
        }
        HidIo Write(std::span<const std::uint8_t> report) override {
            if (m_gone.load()) return {HidStatus::Disconnected, 0};
            if (report.size() > 2 && report[1] == contract::cls::kRegisterRead &&
                report[2] == contract::reg::kH8Calibration) {
                m_gone.store(true);
                return {HidStatus::Disconnected, 0};
            }
            return m_d->Write(report);
        }

    private:
        std::unique_ptr<HidDevice> m_d;
        std::atomic<bool> m_gone{false};
    };
    HidHost& m_inner;
};

}  // namespace korvex::cli::testing
