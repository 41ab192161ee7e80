// The hidapi host on emulated hidraw nodes: what it lists, the report
// lengths it finds, both handles, the report id on the wire, and the
// messages when a listed node cannot be opened.
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "umockdev/umockdev_fixture.h"

namespace korvex::testing {
namespace {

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
    // One open per handle (reader and writer), and one more when the
    // descriptor had to be read through the node.
    EXPECT_EQ(shifter.Opens(), GetParam().descriptorInSysfs ? 2 : 3);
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

    shifter.DeviceSend(c.deviceSends);
    Bytes buf(12, 0xEE);
    HidIo io;
    ASSERT_TRUE(WaitUntil([&] {
        io = device.Read(buf, 2);
        return io.status != HidStatus::Timeout;
    }));
    EXPECT_EQ(io.status, HidStatus::Ok);
    EXPECT_EQ(io.bytes, 12u);
    EXPECT_EQ(buf, c.programGets);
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
        // Credentials on Linux belong to a thread, and the raw system call
        // changes only this one's.
        testbed.OpenToEveryone();
        std::thread asUser([&] {
            ASSERT_EQ(::syscall(SYS_setresgid, 65534, 65534, -1), 0);
            ASSERT_EQ(::syscall(SYS_setresuid, 65534, 65534, -1), 0);
            dlg->DetectDevice();
        });
        asUser.join();
    } else {
        dlg->DetectDevice();
    }

    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_FALSE(dlg->m_transport);
    EXPECT_EQ(dlg->m_strLinkProblem.rfind(c.problem, 0), 0u) << dlg->m_strLinkProblem;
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
