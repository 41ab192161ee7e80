// The shifter behind the HID port: enumeration, open, plug and unplug,
// stacking on another host, and the reader and writer threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/read_interrupt.h"
#include "support/faulty_hosts.h"
#include "tests/sim/sim_shifter_support.h"

namespace korvex::sim::testing {
namespace {

// Adds simulated shifters to a simulated HID host and uses them as a program would: find by path,
// open, read and write 12-byte reports. The same simulator stays reachable through
// host.Shifter(path), so a test can compare what the handle reports with the shifter's own state.
// The fixture's host and shifters share one manual clock, so status reports fall due only as a
// test moves it. Tests either switch the host to virtual time, where reads return at once, or
// leave it in real time to check threads that block.
class HostTest : public ::testing::Test {
protected:
    // Noise is forced to 0 whatever config is passed in, so reports carry no jitter. The returned
    // path is the key for every later host call.
    std::string AddShifter(ShifterConfig config = {}) {
        config.noise = 0;
        return host.Add(std::make_shared<SimulatedShifter>(config, clock));
    }

    // Must stay declared before host: members are initialised in declaration order, and host is
    // built from this clock.
    ManualClock clock{5000};
    SimulatedHidHost host{clock};
};

TEST_F(HostTest, ShiftersEnumerateUnderTheShifterIdentityWhileAttached) {
    const std::string a = AddShifter();
    ShifterConfig unplugged;
    unplugged.attached = false;
    const std::string b = AddShifter(unplugged);
    // The alternative product is listed under the same IDs as the main one, even though its own
    // product ID register reads 0xC19D. A search for 0xC19D therefore finds nothing below.
    const std::string c = AddShifter(AlternativeProductConfig());
    EXPECT_EQ(a, "sim:shifter0");
    EXPECT_NE(a, b);

    auto paths = [this](std::uint16_t vid, std::uint16_t pid) {
        std::vector<std::string> out;
        for (const auto& d : host.Enumerate(vid, pid)) {
            EXPECT_EQ(d.vendorId, 0x3A5E);
            EXPECT_EQ(d.productId, 0xC17B);
            out.push_back(d.path);
        }
        return out;
    };
    EXPECT_EQ(paths(0x3A5E, 0xC17B), (std::vector<std::string>{a, c}));
    EXPECT_TRUE(paths(0x3A5E, 0xC19D).empty());
    EXPECT_TRUE(paths(0x046D, 0xC17B).empty());

    // A detached shifter keeps its path but yields no device until it is plugged in.
    EXPECT_FALSE(host.Open(b).device);
    host.Plug(b);
    EXPECT_TRUE(host.Attached(b));
    // The order is that of adding, not of plugging: b was plugged last yet sits between a and c.
    EXPECT_EQ(paths(0x3A5E, 0xC17B), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(host.Shifter(c)->Config().alternative, true);
    EXPECT_EQ(host.Shifter("sim:shifter9"), nullptr);
}

TEST_F(HostTest, OpenLinksAndCloseUnlinks) {
    const std::string path = AddShifter();
    auto shifter = host.Shifter(path);
    EXPECT_FALSE(shifter->Linked());
    {
        // The inner scope is the close: leaving it destroys the handle, and that alone must unlink
        // the shifter.
        auto opened = host.Open(path);
        ASSERT_TRUE(opened.device);
        EXPECT_TRUE(shifter->Linked());
        EXPECT_EQ(opened.device->InputReportLength(), 12u);
        EXPECT_EQ(opened.device->OutputReportLength(), 12u);
    }
    EXPECT_FALSE(shifter->Linked());
}

TEST_F(HostTest, UnplugFailsOpenDevicesForGoodAndTellsTheProgram) {
    const std::string path = AddShifter();
    int changes = 0;
    host.SetOnDeviceChange([&changes] { ++changes; });
    host.SetVirtualTime(true);
    auto opened = host.Open(path);
    ASSERT_TRUE(opened.device);
    HidDevice& device = *opened.device;
    std::uint8_t buf[12];
    // A status report is due as soon as the link opens, so this read succeeds without moving the
    // clock.
    EXPECT_EQ(device.Read(buf, 10).status, HidStatus::Ok);

    host.Unplug(path);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(host.Attached(path));
    EXPECT_TRUE(host.Enumerate(0x3A5E, 0xC17B).empty());
    EXPECT_FALSE(host.Shifter(path)->Linked());
    // A well-formed read of register 0, so the write can fail only because of the unplug.
    const std::uint8_t read[] = {1, 4, 0, 0x81, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(device.Write(read).status, HidStatus::Disconnected);
    EXPECT_EQ(device.Read(buf, 10).status, HidStatus::Disconnected);

    host.Plug(path);
    EXPECT_EQ(changes, 2);
    // The old handle stays dead; a new one works.
    EXPECT_EQ(device.Read(buf, 10).status, HidStatus::Disconnected);
    // Replugging does not revive the link by itself; a fresh Open does, as the Linked check at the
    // end shows.
    auto again = host.Open(path);
    ASSERT_TRUE(again.device);
    EXPECT_EQ(again.device->Read(buf, 10).status, HidStatus::Ok);
    EXPECT_TRUE(host.Shifter(path)->Linked());
}

TEST_F(HostTest, VirtualTimeReadsHandOutWhatIsDueAndNeverWait) {
    const std::string path = AddShifter();
    host.SetVirtualTime(true);
    auto opened = host.Open(path);
    HidDevice& device = *opened.device;
    std::uint8_t buf[12];
    // Takes the report due at opening. The clock then stands still, so nothing else is due and the
    // next read must time out.
    ASSERT_EQ(device.Read(buf, 10).status, HidStatus::Ok);
    // A long time-out would hang the test if the read waited on real time.
    EXPECT_EQ(device.Read(buf, 60000).status, HidStatus::Timeout);

    const std::uint8_t read[] = {1, 4, 0, 0x81, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(device.Write(read).status, HidStatus::Ok);
    // The reply is ready without any clock movement, since no reply delay is set. Byte 4 is the
    // low byte of product ID 0xC17B, sent first.
    const HidIo io = device.Read(buf, 60000);
    ASSERT_EQ(io.status, HidStatus::Ok);
    EXPECT_EQ(io.bytes, 12u);
    EXPECT_EQ(buf[0], 2);
    EXPECT_EQ(buf[4], 0x7B);

    // Jumping to the next event makes exactly that status report due, so a zero time-out is
    // enough.
    clock.Set(host.Shifter(path)->NextEventTime());
    EXPECT_EQ(device.Read(buf, 0).status, HidStatus::Ok);
    EXPECT_EQ(buf[0], 1);
}

TEST_F(HostTest, LengthsAreTakenWhenADeviceIsOpened) {
    const std::string path = AddShifter();
    host.SetVirtualTime(true);
    auto before = host.Open(path);
    // Changes the lengths between two opens: the first handle keeps 12 and 12, the second gets 20
    // in and 16 out.
    host.Shifter(path)->SetReportLengths(20, 16);
    auto after = host.Open(path);
    EXPECT_EQ(before.device->InputReportLength(), 12u);
    EXPECT_EQ(after.device->InputReportLength(), 20u);
    EXPECT_EQ(after.device->OutputReportLength(), 16u);

    std::uint8_t big[32];
    HidIo io = after.device->Read(big, 0);
    ASSERT_EQ(io.status, HidStatus::Ok);
    EXPECT_EQ(io.bytes, 20u);
    // This result is overwritten unchecked, as it does not matter whether a report was left. The 8
    // ms step after it makes a new one due.
    io = before.device->Read(big, 0);
    clock.Advance(8);
    io = before.device->Read(big, 0);
    ASSERT_EQ(io.status, HidStatus::Ok);
    EXPECT_EQ(io.bytes, 12u);
    // A buffer shorter than the report gets its start.
    std::uint8_t small[4];
    clock.Advance(8);
    // A short buffer is not an error: the status stays Ok and bytes gives the 4 copied, not the 12
    // of the report.
    io = before.device->Read(small, 0);
    ASSERT_EQ(io.status, HidStatus::Ok);
    EXPECT_EQ(io.bytes, 4u);
    EXPECT_EQ(small[0], 1);
}

TEST(StackedHostTest, OtherPathsFallThroughToTheNextHost) {
    ManualClock clock;
    // A host with one real-looking device of its own, to stack under ours.
    ::korvex::testing::DeniedHost other("/dev/hidraw7");
    SimulatedHidHost host(clock, &other);
    const std::string path = host.Add(std::make_shared<SimulatedShifter>(ShifterConfig{}, clock));
    // Both hosts contribute to one list, this host's own devices first.
    const auto found = host.Enumerate(0x3A5E, 0xC17B);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, path);
    EXPECT_EQ(found[1].path, "/dev/hidraw7");

    const auto result = host.Open("/dev/hidraw7");
    EXPECT_FALSE(result.device);
    EXPECT_TRUE(result.permissionDenied);
    // Shows that the open was passed down once with its path unchanged, and that the refusal came
    // from the lower host.
    EXPECT_EQ(other.opened, (std::vector<std::string>{"/dev/hidraw7"}));
    EXPECT_TRUE(host.Open(path).device);

    // With no host underneath, an unknown path must give an error text as well as no device.
    SimulatedHidHost alone(clock);
    const auto missing = alone.Open("/dev/hidraw7");
    EXPECT_FALSE(missing.device);
    EXPECT_FALSE(missing.error.empty());
}

// The program's reader and writer on one device at the same time, in real
// time: every read the writer sends is answered to the reader, in order.
TEST_F(HostTest, ReaderAndWriterThreadsShareADevice) {
    const std::string path = AddShifter();
    auto opened = host.Open(path);
    HidDevice& device = *opened.device;
    constexpr int kReads = 200;
    std::atomic<bool> stop{false};
    std::vector<std::uint8_t> codes;  // the reader's until it is joined
    std::atomic<int> replies{0};
    std::atomic<int> statusReports{0};
    auto done = [&] { return replies >= kReads && statusReports > 0; };

    std::thread reader([&] {
        std::uint8_t buf[12];
        while (!stop && !done()) {
            const HidIo io = device.Read(buf, 5);
            if (io.status != HidStatus::Ok) continue;
            if (buf[0] == 2) {
                codes.push_back(buf[2]);
                ++replies;
            }
            if (buf[0] == 1) ++statusReports;
        }
    });
    std::thread writer([&] {
        const std::uint8_t regs[] = {0x00, 0x03, 0x12, 0x74};
        for (int i = 0; i < kReads; ++i) {
            const std::uint8_t read[] = {1, 4, regs[i % 4], 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
            ASSERT_EQ(device.Write(read).status, HidStatus::Ok);
        }
    });
    // The manual clock moves along so status reports fall due meanwhile; the
    // end is a deadline, not a number of steps: a short sleep may return at
    // once (wine), and 2000 steps then end before the reader is through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        clock.Advance(8);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    writer.join();
    stop = true;
    reader.join();

    ASSERT_EQ(static_cast<int>(codes.size()), kReads);
    const std::uint8_t expected[] = {0x08, 0x0B, 0x1A, 0x7C};
    for (int i = 0; i < kReads; ++i) ASSERT_EQ(codes[i], expected[i % 4]) << i;
    EXPECT_GT(statusReports.load(), 0);
    EXPECT_EQ(host.Shifter(path)->Received().size(), static_cast<std::size_t>(kReads));
}

// An unplug wakes a reader blocked in a long read at once.
TEST_F(HostTest, UnplugWakesABlockedReader) {
    const std::string path = AddShifter();
    auto opened = host.Open(path);
    HidDevice& device = *opened.device;
    std::uint8_t buf[12];
    // Empties the queue first. The clock does not move again, so the long read below has nothing
    // to return and must block.
    while (device.Read(buf, 0).status == HidStatus::Ok) {
    }
    std::atomic<bool> entered{false};
    // Starts as a value the test does not expect, so a thread that never stored a result would
    // fail the check.
    HidStatus status = HidStatus::Ok;
    std::thread reader([&] {
        entered = true;
        status = device.Read(buf, 30000).status;
    });
    while (!entered) std::this_thread::yield();
    // entered is set just before the read, so this pause gives the thread time to be waiting
    // inside it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host.Unplug(path);
    reader.join();
    EXPECT_EQ(status, HidStatus::Disconnected);
}

// A stop request ends a long read at once, and later reads do not wait (nor
// take reports) until reads are resumed for a new run of the threads.
TEST_F(HostTest, InterruptEndsABlockedReadUntilResumed) {
    const std::string path = AddShifter();
    auto opened = host.Open(path);
    HidDevice& device = *opened.device;
    // Interrupting is a separate interface on the same device object, so it is reached by a cast
    // and must not outlive opened.
    auto* interrupt = dynamic_cast<ReadInterrupt*>(&device);
    ASSERT_NE(interrupt, nullptr);
    std::uint8_t buf[12];
    while (device.Read(buf, 0).status == HidStatus::Ok) {
    }
    std::atomic<bool> entered{false};
    HidStatus status = HidStatus::Ok;
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        entered = true;
        status = device.Read(buf, 30000).status;
    });
    while (!entered) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    interrupt->InterruptReads();
    reader.join();
    // Timeout, not Disconnected: the device is still attached and can be read again later.
    EXPECT_EQ(status, HidStatus::Timeout);
    // Far below the read's own time-out, however slow the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));

    clock.Advance(8);  // a status report is due
    const auto again = std::chrono::steady_clock::now();
    // A report is due, yet the read must return without it: the interrupt outlasts the read it
    // ended.
    EXPECT_EQ(device.Read(buf, 30000).status, HidStatus::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(15));

    interrupt->ResumeReads();
    // The report held back during the interrupt was not used up, so it comes out now without
    // another clock step.
    EXPECT_EQ(device.Read(buf, 0).status, HidStatus::Ok);
    EXPECT_EQ(buf[0], 1);
}

}  // namespace
}  // namespace korvex::sim::testing
