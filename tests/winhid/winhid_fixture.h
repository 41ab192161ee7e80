#pragma once
// The shifter the harness emulates (harness/winhid_harness.cpp), as the
// Windows HID tests find it: its ids, its commands, a message pump, and a
// fixture that waits until wine has added it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows_api_win32.h"
#include "winhid/win_hid_host.h"

namespace korvex::winhid {

constexpr std::uint16_t kVendor = 0x3A5E;
constexpr std::uint16_t kProduct = 0xC17B;

using Report = std::vector<std::uint8_t>;

inline Report Command(std::uint8_t what, std::vector<std::uint8_t> data = {}) {
    Report r(12, 0);
    r[0] = 1;
    r[1] = what;
    std::copy(data.begin(), data.end(), r.begin() + 2);
    return r;
}
inline constexpr std::uint8_t kEcho = 0x10, kStatus = 0x11, kUnplug = 0x20, kPlayJoystick = 0x30;

// Runs the thread's messages for up to ms, or until done.
template <class Done>
bool PumpUntil(Done done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(20);
    }
    return true;
}

class WinHid : public ::testing::Test {
protected:
    // The shifter is there (wine may still be adding it, or plugging it back
    // in after the unplug test).
    void SetUp() override {
        std::vector<HidDeviceInfo> found;
        PumpUntil([&] { return !(found = host.Enumerate(kVendor, kProduct)).empty(); }, 15000);
        ASSERT_EQ(found.size(), 1u);
        path = found[0].path;
    }
    std::unique_ptr<HidDevice> OpenShifter() {
        HidOpenResult opened = host.Open(path);
        EXPECT_NE(opened.device, nullptr) << opened.error;
        return std::move(opened.device);
    }
    // The next report of this id, others skipped.
    Report ReadReport(HidDevice& device, std::uint8_t id) {
        for (int i = 0; i < 20; ++i) {
            Report buf(device.InputReportLength(), 0);
            const HidIo got = device.Read(buf, 3000);
            if (got.status != HidStatus::Ok) {
                ADD_FAILURE() << "read: " << got.status;
                return {};
            }
            buf.resize(got.bytes);
            if (!buf.empty() && buf[0] == id) return buf;
        }
        ADD_FAILURE() << "no report " << int(id);
        return {};
    }

    WinHidHost host;
    std::string path;
};

}  // namespace korvex::winhid
