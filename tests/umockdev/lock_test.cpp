// One program per shifter: a second open of a node that another link holds
// is refused with a message naming the path and the holder, sends the
// shifter nothing and leaves the first link undisturbed; the window keeps
// looking and links once the first lets go.
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "hidraw/node_lock.h"
#include "umockdev/umockdev_fixture.h"

namespace korvex::testing {
namespace {

class OneProgramPerShifter : public UmockdevFixture {};

TEST_F(OneProgramPerShifter, SecondOpenIsRefusedUntilTheFirstCloses) {
    EmulatedShifter& shifter = Plug(NodeSpec{}, false);
    HidOpenResult first = host.Open("/dev/hidraw0");
    ASSERT_NE(first.device, nullptr) << first.error;

    hid::HidapiHost other;  // as another program would open it
    HidOpenResult second = other.Open("/dev/hidraw0");
    EXPECT_EQ(second.device, nullptr);
    EXPECT_TRUE(second.inUse);
    EXPECT_FALSE(second.permissionDenied);
    // This process holds the lock, so the message names it.
    EXPECT_NE(second.error.find("The shifter at /dev/hidraw0 is in use by another "),
              std::string::npos)
        << second.error;
    EXPECT_NE(second.error.find("process " + std::to_string(::getpid()) + ")"), std::string::npos)
        << second.error;

    // The first link still works both ways.
    const Bytes report{1, 4, 0, 0x81, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(first.device->Write(report).status, HidStatus::Ok);
    ASSERT_TRUE(WaitUntil([&] { return !shifter.DeviceReceived().empty(); }));
    EXPECT_EQ(shifter.DeviceReceived().back(), report);

    // Closed: the lock goes with it, and the next open succeeds.
    first.device.reset();
    HidOpenResult third = other.Open("/dev/hidraw0");
    EXPECT_NE(third.device, nullptr) << third.error;
    EXPECT_FALSE(third.inUse);
}

TEST_F(OneProgramPerShifter, TheWindowWaitsForTheShifterAndLinksOnceItIsFree) {
    auto firmware = Plug(NodeSpec{}).Firmware();
    Dialog();  // built before the other program opens, detection not yet run
    hid::HidapiHost other;
    HidOpenResult held = other.Open("/dev/hidraw0");
    ASSERT_NE(held.device, nullptr) << held.error;

    AdvanceTo(1000);  // several detections
    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_NE(dlg->Shifter().LinkProblem().find("The shifter at /dev/hidraw0 is in use by another"),
              std::string::npos)
        << dlg->Shifter().LinkProblem();
    EXPECT_NE(dlg->Shifter().LinkProblem().find("linking as soon as it is free"),
              std::string::npos);
    EXPECT_TRUE(firmware->Received().empty()) << "the refused link sent something";

    held.device.reset();  // the other program closes
    ASSERT_TRUE(AdvanceUntil([&] { return dlg->LinkOpen(); }, 1000));
    EXPECT_TRUE(dlg->Shifter().LinkProblem().empty());
    ASSERT_TRUE(WaitUntil([&] { return !firmware->Received().empty(); }));
}

TEST(FlockHolder, ReadsTheHolderOfTheNodeFromProcLocks) {
    const std::string locks =
        "1: POSIX  ADVISORY  WRITE 99 00:05:77 0 EOF\n"
        "2: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF\n"
        "2: -> FLOCK  ADVISORY  WRITE 5151 00:05:1234 0 EOF\n"
        "3: FLOCK  ADVISORY  WRITE 31 fd:01:1234 0 EOF\n";
    EXPECT_EQ(hid::FlockHolder(locks, makedev(0, 5), 1234), 4242);
    EXPECT_EQ(hid::FlockHolder(locks, makedev(0xfd, 1), 1234), 31);
    EXPECT_EQ(hid::FlockHolder(locks, makedev(0, 5), 77), std::nullopt);  // a POSIX lock
    EXPECT_EQ(hid::FlockHolder(locks, makedev(0, 5), 9), std::nullopt);
    EXPECT_EQ(hid::FlockHolder("", makedev(0, 5), 1234), std::nullopt);
}

TEST(InUseMessage, NamesThePathAndTheHolder) {
    EXPECT_EQ(hid::InUseMessage("/dev/hidraw4", 4242, "korvex-tool"),
              "The shifter at /dev/hidraw4 is in use by another korvex-tool (process 4242)");
    EXPECT_EQ(hid::InUseMessage("/dev/hidraw4", 17, "game"),
              "The shifter at /dev/hidraw4 is in use by another program (game, process 17)");
    EXPECT_EQ(hid::InUseMessage("/dev/hidraw4", std::nullopt, ""),
              "The shifter at /dev/hidraw4 is in use by another program");
}

}  // namespace
}  // namespace korvex::testing
