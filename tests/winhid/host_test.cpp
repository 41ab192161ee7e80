// The Windows HID host under wine against the shifter the harness emulates
// (harness/winhid_harness.cpp, which starts this program and plays the
// device): finding it, its report lengths, reads and writes, a stop ending a
// waiting read, one program per shifter, and an unplug and replug seen
// through the device notifications and by what games see of it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "link/read_interrupt.h"
#include "platform/windows_api_win32.h"
#include "winhid/device_notifications.h"
#include "winhid/hid_game_view.h"
#include "winhid/winhid_fixture.h"

namespace korvex::winhid {
namespace {

// This program again, in one of the modes main() below knows; its exit status.
DWORD RunSelf(const std::string& args, HANDLE* keep = nullptr) {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(exe) + L"\" ";
    line += std::wstring(args.begin(), args.end());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        return 0xFFFF;
    }
    CloseHandle(pi.hThread);
    if (keep) {
        *keep = pi.hProcess;
        return 0;
    }
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD status = 0xFFFF;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hProcess);
    return status;
}

std::string ReadText(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[512];
        text.assign(buf, std::fread(buf, 1, sizeof buf, f));
        std::fclose(f);
    }
    return text;
}

TEST_F(WinHid, FindsTheShifterByItsVendorAndProductIdOnly) {
    EXPECT_NE(path.find("vid_3a5e&pid_c17b"), std::string::npos) << path;
    const struct {
        std::uint16_t vendor, product;
    } others[] = {{kVendor, 0xC17C}, {0x3A5F, kProduct}, {0, 0}};
    for (const auto& o : others) {
        EXPECT_TRUE(host.Enumerate(o.vendor, o.product).empty()) << o.vendor << ":" << o.product;
    }
    EXPECT_EQ(SerialNumber(path), "KS1");
}

TEST_F(WinHid, ReportLengthsComeFromTheCapsWithTheIdByte) {
    auto device = OpenShifter();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->InputReportLength(), 12u);
    EXPECT_EQ(device->OutputReportLength(), 12u);
}

TEST_F(WinHid, WritesACommandAndReadsTheReplyAndAStatusReport) {
    auto device = OpenShifter();
    ASSERT_NE(device, nullptr);
    const Report echo = Command(kEcho, {0x81, 0x00, 0x7F});
    const HidIo wrote = device->Write(echo);
    EXPECT_EQ(wrote.status, HidStatus::Ok);
    EXPECT_EQ(wrote.bytes, 12u);
    Report reply = echo;
    reply[0] = 2;
    EXPECT_EQ(ReadReport(*device, 2), reply);

    // A report shorter than the output report goes out padded.
    ASSERT_EQ(device->Write(Report{1, kStatus}).status, HidStatus::Ok);
    Report status(12, 0xA5);
    status[0] = 1;
    EXPECT_EQ(ReadReport(*device, 1), status);

    // Longer than the device takes: refused, nothing cut.
    EXPECT_EQ(device->Write(Report(13, 1)).status, HidStatus::Error);
}

TEST_F(WinHid, ASilentReadTimesOutAndAStopEndsAWaitingReadWithoutLosingTheReport) {
    auto device = OpenShifter();
    ASSERT_NE(device, nullptr);
    Report buf(12, 0);
    EXPECT_EQ(device->Read(buf, 100).status, HidStatus::Timeout);

    auto* interrupt = dynamic_cast<ReadInterrupt*>(device.get());
    ASSERT_NE(interrupt, nullptr);
    auto waiting = std::async(std::launch::async, [&] { return device->Read(buf, -1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    interrupt->InterruptReads();
    // Without the stop this read waits for ever: after the bound a reply
    // ends it, so a failure does not hang the run.
    if (waiting.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the stop did not end the waiting read";
        device->Write(Command(kEcho));
    }
    EXPECT_EQ(waiting.get().status, HidStatus::Timeout);
    // Interrupted reads do not wait at all until resumed.
    EXPECT_EQ(device->Read(buf, -1).status, HidStatus::Timeout);
    interrupt->ResumeReads();

    // The read left pending takes the next report.
    const Report echo = Command(kEcho, {1, 2, 3});
    ASSERT_EQ(device->Write(echo).status, HidStatus::Ok);
    Report reply = echo;
    reply[0] = 2;
    EXPECT_EQ(ReadReport(*device, 2), reply);
}

TEST_F(WinHid, OneProgramPerShifterAndTheLockGoesWithTheLink) {
    const std::string out = "winhid-refusal-" + std::to_string(GetCurrentProcessId()) + ".txt";
    {
        auto device = OpenShifter();
        ASSERT_NE(device, nullptr);
        // Another program, and a second link in this one.
        EXPECT_EQ(RunSelf("--try-open \"" + path + "\" " + out), 3u);
        EXPECT_EQ(ReadText(out), "The shifter at " + path +
                                     " is in use by another korvex-tool (process " +
                                     std::to_string(GetCurrentProcessId()) + ")");
        const HidOpenResult second = host.Open(path);
        EXPECT_EQ(second.device, nullptr);
        EXPECT_TRUE(second.inUse);
    }
    EXPECT_EQ(RunSelf("--try-open \"" + path + "\" " + out), 0u) << ReadText(out);
    DeleteFileA(out.c_str());
}

TEST_F(WinHid, ALockHeldByAProgramThatDiesIsFreed) {
    const std::string ready = "korvex-winhid-held-" + std::to_string(GetCurrentProcessId());
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
    HANDLE holder = nullptr;
    ASSERT_EQ(RunSelf("--hold-open \"" + path + "\" " + ready, &holder), 0u);
    ASSERT_EQ(WaitForSingleObject(opened, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(host.Open(path).inUse);
    TerminateProcess(holder, 9);
    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);
    CloseHandle(opened);
    EXPECT_NE(OpenShifter(), nullptr);
}

TEST_F(WinHid, AnUnplugIsALostDeviceAndTheReplugIsFoundAgain) {
    int changes = 0;
    auto notifications = DeviceNotifications::Create([&] { ++changes; });
    ASSERT_NE(notifications, nullptr);
    {
        auto device = OpenShifter();
        ASSERT_NE(device, nullptr);
        // What games see of it ends with it.
        HidGameViewSource games;
        const std::unique_ptr<GameView> view = games.Open(path);
        ASSERT_EQ(view->Nodes().size(), 2u);  // the joystick and the gamepad
        ASSERT_EQ(device->Write(Command(kUnplug)).status, HidStatus::Ok);
        Report buf(12, 0);
        HidIo got;
        for (int i = 0; i < 100; ++i) {
            got = device->Read(buf, 100);
            if (got.status != HidStatus::Ok && got.status != HidStatus::Timeout) break;
        }
        EXPECT_EQ(got.status, HidStatus::Disconnected);
        // And stays lost.
        EXPECT_EQ(device->Read(buf, 100).status, HidStatus::Disconnected);
        EXPECT_EQ(device->Write(Command(kEcho)).status, HidStatus::Disconnected);
        std::vector<GameChange> taken;
        EXPECT_TRUE(PumpUntil([&] { return !view->Take(0, taken); }, 10000));
    }
    // The removal, then the arrival.
    EXPECT_TRUE(PumpUntil([&] { return changes >= 2; }, 15000)) << changes;
    SetUp();
    auto device = OpenShifter();
    ASSERT_NE(device, nullptr);
    const Report echo = Command(kEcho, {9});
    ASSERT_EQ(device->Write(echo).status, HidStatus::Ok);
    EXPECT_EQ(ReadReport(*device, 2)[2], 9);
}

TEST(WinHidErrors, ErrorCodesThatMeanTheDeviceIsGone) {
    const struct {
        unsigned long error;
        HidStatus status;
    } cases[] = {
        {ERROR_DEVICE_NOT_CONNECTED, HidStatus::Disconnected},
        {ERROR_ACCESS_DENIED, HidStatus::Disconnected},  // wine after an unplug
        {ERROR_GEN_FAILURE, HidStatus::Disconnected},
        {ERROR_BAD_COMMAND, HidStatus::Disconnected},
        {ERROR_INVALID_PARAMETER, HidStatus::Error},
        {ERROR_NOT_ENOUGH_MEMORY, HidStatus::Error},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusOfError(c.error), c.status) << c.error;
}

// The other program of the lock tests.
int ChildMode(int argc, char** argv) {
    const std::string mode = argv[1];
    WinHidHost host;
    HidOpenResult opened = host.Open(argv[2]);
    if (mode == "--try-open") {
        if (FILE* f = std::fopen(argv[3], "wb")) {
            std::fputs(opened.error.c_str(), f);
            std::fclose(f);
        }
        return opened.device ? 0 : opened.inUse ? 3 : 1;
    }
    if (!opened.device || argc < 4) return 1;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
    SetEvent(ready);
    Sleep(INFINITE);
    return 0;
}

}  // namespace
}  // namespace korvex::winhid

int main(int argc, char** argv) {
    if (argc >= 3 &&
        (std::strcmp(argv[1], "--try-open") == 0 || std::strcmp(argv[1], "--hold-open") == 0)) {
        return korvex::winhid::ChildMode(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
