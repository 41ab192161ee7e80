// The hidapi host on emulated hidraw nodes: what it lists, the report
// lengths it finds, both handles, the report id on the wire, and the
// messages when a listed node cannot be opened.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "link/read_interrupt.h"
#include "umockdev/as_other_user.h"
#include "umockdev/umockdev_fixture.h"

namespace korvex::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A read time-out no test should wait out, and the bound within which a
// waiting read must end once something ends it: far below the time-out, so
// a read that only ran out of time fails.
constexpr int kLongWaitMs = 5000;
constexpr milliseconds kPromptly{2000};

// ---- enumeration and report lengths --------------------------------------

struct LengthsCase {
    const char* name;
    bool descriptorInSysfs;  // false: only the node's ioctl gives it
};
void PrintTo(const LengthsCase& c, std::ostream* os) { *os << c.name; }

class ReportLengths : public UmockdevFixture, public ::testing::WithParamInterface<LengthsCase> {};

TEST_P(ReportLengths, ListsTheShifterOnceAndOpensBothHandles) {
    NodeSpec spec;
    spec.descriptor = TwoCollectionDescriptor();
    spec.inputLength = 16;
    spec.descriptorInSysfs = GetParam().descriptorInSysfs;
    EmulatedShifter& shifter = Plug(spec, false);
    NodeSpec other;  // another vendor's device on the next node
    other.usbPort = 2;
    other.hidraw = 1;
    other.vendorId = 0x046D;
    Plug(other, false);

    // hidapi lists the node once per top-level collection; the host once.
    const auto listed = host.Enumerate(0x3A5E, 0xC17B);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, "/dev/hidraw0");
    EXPECT_EQ(listed[0].vendorId, 0x3A5E);
    EXPECT_EQ(listed[0].productId, 0xC17B);
    EXPECT_EQ(host.Enumerate(0x046D, 0xC17B).size(), 1u);

    HidOpenResult opened = host.Open("/dev/hidraw0");
    ASSERT_NE(opened.device, nullptr) << opened.error;
    EXPECT_EQ(opened.device->InputReportLength(), 16u);
    EXPECT_EQ(opened.device->OutputReportLength(), 12u);
    // One open for the lock that keeps other programs off the shifter, one
    // for the writer's handle and one for the reader, and one more when the
    // descriptor had to be read through the node. The testbed counts
    // an open on its own thread, and the reader's open asks nothing of it
    // that would wait for that.
    const int opens = GetParam().descriptorInSysfs ? 3 : 4;
    EXPECT_TRUE(WaitUntil([&] { return shifter.Opens() >= opens; }, std::chrono::seconds(2)));
    EXPECT_EQ(shifter.Opens(), opens);
    EXPECT_EQ(shifter.DescriptorReads(), GetParam().descriptorInSysfs ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Umockdev, ReportLengths,
                         ::testing::Values(LengthsCase{"FromSysfs", true},
                                           LengthsCase{"ThroughTheNode", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the report id on the wire ----------------------------------------------

struct WireCase {
    const char* name;
    bool numbered;
    Bytes deviceGets;   // for the program's report 1, 0x11, ..., 0x1B
    Bytes deviceSends;  // the device's report on the wire
    Bytes programGets;  // what the program reads
};
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

class ReportIdOnTheWire : public UmockdevFixture, public ::testing::WithParamInterface<WireCase> {};

TEST_P(ReportIdOnTheWire, IsAddedAndStrippedForUnnumberedReports) {
    const WireCase& c = GetParam();
    NodeSpec spec;
    spec.numbered = c.numbered;
    spec.descriptor = c.numbered ? NumberedDescriptor() : UnnumberedDescriptor();
    EmulatedShifter& shifter = Plug(spec, false);
    HidOpenResult opened = host.Open(shifter.Path());
    ASSERT_NE(opened.device, nullptr) << opened.error;
    HidDevice& device = *opened.device;
    EXPECT_EQ(device.InputReportLength(), 12u);
    EXPECT_EQ(device.OutputReportLength(), 12u);

    const Bytes report = {1, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B};
    EXPECT_EQ(device.Write(report).status, HidStatus::Ok);
    ASSERT_TRUE(WaitUntil([&] { return shifter.ReceivedCount() == 1; }));
    EXPECT_EQ(shifter.DeviceReceived()[0], c.deviceGets);

    // Two reports at once: each read takes one whole report and leaves the
    // next where it was. The reads wait long: the report must wake them.
    Bytes second = c.deviceSends;
    second.back() = 0x7E;
    Bytes secondGets = c.programGets;
    secondGets.back() = 0x7E;
    shifter.DeviceSend(c.deviceSends);
    shifter.DeviceSend(second);
    for (const Bytes& expected : {c.programGets, secondGets}) {
        Bytes buf(12, 0xEE);
        const HidIo io = device.Read(buf, kLongWaitMs);
        EXPECT_EQ(io.status, HidStatus::Ok);
        EXPECT_EQ(io.bytes, 12u);
        EXPECT_EQ(buf, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, ReportIdOnTheWire,
                         ::testing::Values(WireCase{"Numbered",
                                                    true,
                                                    {1, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                                     0x18, 0x19, 0x1A, 0x1B},
                                                    {2, 0x0A, 0x0D, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                                    {2, 0x0A, 0x0D, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                                           WireCase{"Unnumbered",
                                                    false,
                                                    {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                                     0x19, 0x1A, 0x1B},
                                                    {0x0A, 0x0D, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                                    {0, 0x0A, 0x0D, 3, 4, 5, 6, 7, 8, 9, 10, 11}}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- a read waiting for a report ------------------------------------------

// One long Read on a thread of its own, as the link's reader makes it.
class ReadOnAThread {
public:
    explicit ReadOnAThread(HidDevice& device)
        : m_buf(device.InputReportLength(), 0xEE), m_thread([this, &device] {
              const auto start = Clock::now();
              m_io = device.Read(m_buf, kLongWaitMs);
              m_took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
          }) {
        // Most likely inside the wait by now; a Read that has not yet begun
        // must end the same way.
        std::this_thread::sleep_for(milliseconds(50));
    }
    ~ReadOnAThread() {
        if (m_thread.joinable()) m_thread.join();
    }
    // Waits for the Read to end; what it gave and how long it took.
    std::pair<HidIo, milliseconds> Result() {
        m_thread.join();
        return {m_io, m_took};
    }

private:
    Bytes m_buf;
    HidIo m_io;
    milliseconds m_took{0};
    std::thread m_thread;
};

enum class Ending { Interrupt, Unplug };

struct EndingCase {
    const char* name;
    Ending ending;
    HidStatus status;  // of the waiting read, and of the next one
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class WaitingRead : public UmockdevFixture, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(WaitingRead, EndsPromptlyWhenInterruptedOrUnplugged) {
    const EndingCase& c = GetParam();
    EmulatedShifter& shifter = Plug(NodeSpec{}, false);
    HidOpenResult opened = host.Open(shifter.Path());
    ASSERT_NE(opened.device, nullptr) << opened.error;
    HidDevice& device = *opened.device;
    // The link's reader waits long only on a device whose wait it can end.
    auto* interrupt = dynamic_cast<ReadInterrupt*>(&device);
    ASSERT_NE(interrupt, nullptr);

    ReadOnAThread read(device);
    if (c.ending == Ending::Interrupt) {
        interrupt->InterruptReads();
    } else {
        shifter.Unplug();
    }
    const auto [io, took] = read.Result();
    EXPECT_EQ(io.status, c.status);
    EXPECT_LT(took, kPromptly);

    // The next read does not wait either.
    Bytes buf(12);
    const auto start = Clock::now();
    EXPECT_EQ(device.Read(buf, kLongWaitMs).status, c.status);
    EXPECT_LT(Clock::now() - start, kPromptly);
    if (c.ending == Ending::Unplug) {
        EXPECT_EQ(device.Write(Bytes(12, 1)).status, c.status);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Umockdev, WaitingRead,
    ::testing::Values(EndingCase{"Interrupted", Ending::Interrupt, HidStatus::Timeout},
                      EndingCase{"Unplugged", Ending::Unplug, HidStatus::Disconnected}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WaitingRead, ReportsWaitOutAnInterruptAndFlowAgainAfterTheResume) {
    EmulatedShifter& shifter = Plug(NodeSpec{}, false);
    HidOpenResult opened = host.Open(shifter.Path());
    ASSERT_NE(opened.device, nullptr) << opened.error;
    HidDevice& device = *opened.device;
    auto* interrupt = dynamic_cast<ReadInterrupt*>(&device);
    ASSERT_NE(interrupt, nullptr);
    const Bytes report = {1, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B};

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first interrupt" : "second interrupt");
        // Twice over: one resume ends both.
        interrupt->InterruptReads();
        interrupt->InterruptReads();
        // A report that arrives meanwhile is not read, but not lost either.
        shifter.DeviceSend(report);
        shifter.WaitUntilQuiet();
        Bytes buf(12, 0xEE);
        const auto start = Clock::now();
        EXPECT_EQ(device.Read(buf, kLongWaitMs).status, HidStatus::Timeout);
        EXPECT_LT(Clock::now() - start, kPromptly);

        interrupt->ResumeReads();
        const HidIo io = device.Read(buf, kLongWaitMs);
        EXPECT_EQ(io.status, HidStatus::Ok);
        EXPECT_EQ(io.bytes, 12u);
        EXPECT_EQ(buf, report);
        // And the wait after it is a wait again, which a report ends.
        ReadOnAThread waiting(device);
        shifter.DeviceSend(report);
        EXPECT_EQ(waiting.Result().first.status, HidStatus::Ok);
    }
}

// ---- a listed node that cannot be opened ------------------------------------

enum class Unopenable { NoNode, NoPermission };

struct UnopenableCase {
    const char* name;
    Unopenable kind;
    const char* problem;     // the plain message, as it starts
    const char* diagnostic;  // the diagnostic line
};
void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }

class UnopenableNode : public UmockdevFixture,
                       public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(UnopenableNode, IsNotLinkedAndSaysWhyInPlainWords) {
    const UnopenableCase& c = GetParam();
    NodeSpec spec;
    spec.devNode = c.kind != Unopenable::NoNode;
    EmulatedShifter& shifter = Plug(spec);
    Dialog();
    if (c.kind == Unopenable::NoPermission && ::geteuid() != 0) {
        shifter.DenyAccess();
        dlg->DetectDevice();
    } else if (c.kind == Unopenable::NoPermission) {
        // Root passes every permission check: detect as another user.
        testbed.OpenToEveryone();
        AsOtherUser([&] { dlg->DetectDevice(); });
    } else {
        dlg->DetectDevice();
    }

    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_FALSE(dlg->Link().Transport());
    EXPECT_EQ(dlg->Shifter().LinkProblem().rfind(c.problem, 0), 0u) << dlg->Shifter().LinkProblem();
    EXPECT_EQ(LinesEqual(c.diagnostic), 1) << ::testing::PrintToString(diag.Lines());
    EXPECT_EQ(shifter.Opens(), 0);
    for (int id : controls.Ids()) {
        if (id >= 0 && id <= 9999) {
            EXPECT_FALSE(controls.IsEnabled(id)) << "control " << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Umockdev, UnopenableNode,
    ::testing::Values(
        UnopenableCase{"NoNode", Unopenable::NoNode,
                       "The shifter is connected but could not be opened (/dev/hidraw0: No such "
                       "file or directory).",
                       "cannot open the shifter at /dev/hidraw0: /dev/hidraw0: No such file or "
                       "directory\n"},
        UnopenableCase{"NoPermission", Unopenable::NoPermission,
                       "The shifter is connected, but this user may not open it. Install the udev "
                       "rule",
                       "cannot open the shifter at /dev/hidraw0: no permission to open "
                       "/dev/hidraw0\n"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::testing
