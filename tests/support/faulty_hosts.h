#pragma once
// Hosts that fail as a real machine can: a shifter this user may not open,
// and decorations of a working host whose devices go wrong in one way.
#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "link/shifter_contract.h"
#include "platform/hid_host.h"

namespace korvex::testing {

// One shifter this user may not open; the paths asked for are kept.
class DeniedHost final : public HidHost {
public:
    explicit DeniedHost(std::string path = "/dev/hidraw9") : m_path(std::move(path)) {}
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override {
        return {{m_path, contract::kVendorId, contract::kProductId}};
    }
    HidOpenResult Open(const std::string& path) override {
        opened.push_back(path);
        HidOpenResult r;
        r.permissionDenied = true;
        r.error = "permission denied";
        return r;
    }

    std::vector<std::string> opened;

private:
    std::string m_path;
};

// A device that hands everything to the one it wraps; a fault overrides
// what it changes.
class ForwardingDevice : public HidDevice {
public:
    explicit ForwardingDevice(std::unique_ptr<HidDevice> inner) : m_inner(std::move(inner)) {}
    std::size_t InputReportLength() const override { return m_inner->InputReportLength(); }
    std::size_t OutputReportLength() const override { return m_inner->OutputReportLength(); }
    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
        return m_inner->Read(buf, timeoutMs);
    }
    HidIo Write(std::span<const std::uint8_t> report) override { return m_inner->Write(report); }

private:
    std::unique_ptr<HidDevice> m_inner;
};

// The inner host's shifters, each opened wrapped in a Device (a
// ForwardingDevice).
template <class Device>
class DecoratingHost final : public HidHost {
public:
    explicit DecoratingHost(HidHost& inner) : m_inner(inner) {}
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t v, std::uint16_t p) override {
        return m_inner.Enumerate(v, p);
    }
    HidOpenResult Open(const std::string& path) override {
        HidOpenResult r = m_inner.Open(path);
        if (r.device) r.device = std::make_unique<Device>(std::move(r.device));
        return r;
    }

private:
    HidHost& m_inner;
};

// Unplugged the moment it is asked for its H8 block: every later read and
// write finds it gone.
class UnplugMidReadDevice final : public ForwardingDevice {
public:
    using ForwardingDevice::ForwardingDevice;
    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
        if (m_gone.load()) return {HidStatus::Disconnected, 0};
        return ForwardingDevice::Read(buf, timeoutMs);
    }
    HidIo Write(std::span<const std::uint8_t> report) override {
        if (m_gone.load()) return {HidStatus::Disconnected, 0};
        if (report.size() > 2 && report[1] == contract::cls::kRegisterRead &&
            report[2] == contract::reg::kH8Calibration) {
            m_gone.store(true);
            return {HidStatus::Disconnected, 0};
        }
        return ForwardingDevice::Write(report);
    }

private:
    // Read by the link's reader, set by its writer.
    std::atomic<bool> m_gone{false};
};
using UnplugMidReadHost = DecoratingHost<UnplugMidReadDevice>;

// Keeps a wrong value for one byte of a register: every write of that
// register reaches the shifter with byte Byte (data from byte 4 on) changed.
template <std::uint8_t Register, std::size_t Byte>
class MisstoringDevice final : public ForwardingDevice {
public:
    using ForwardingDevice::ForwardingDevice;
    HidIo Write(std::span<const std::uint8_t> report) override {
        std::vector<std::uint8_t> copy(report.begin(), report.end());
        if (copy.size() > Byte && copy[1] == contract::cls::kRegisterWrite && copy[2] == Register) {
            copy[Byte] ^= 1;
        }
        return ForwardingDevice::Write(copy);
    }
};
template <std::uint8_t Register, std::size_t Byte>
using MisstoringHost = DecoratingHost<MisstoringDevice<Register, Byte>>;

}  // namespace korvex::testing
