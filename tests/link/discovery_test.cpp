// Finding the shifter, opening the link and refusing devices that cannot be
// linked.
#include <string>
#include <vector>

#include "link/link_fixture.h"

namespace korvex::testing {
namespace {

// GoogleTest builds the test's name from this, so the names in one suite must differ and hold only
// letters, digits and underscores. LengthCase has no name member, so its suite does without this
// function.
template <class T>
std::string CaseName(const ::testing::TestParamInfo<T>& p) {
    return p.param.name;
}

// ---- no shifter ------------------------------------------------------------

enum class Absent { NoHost, EmptyHost, OtherVendor, OtherProduct };

struct AbsentCase {
    const char* name;
    Absent kind;
};
void PrintTo(const AbsentCase& c, std::ostream* os) { *os << c.name; }

class NoShifter : public LinkFixture, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(NoShifter, ControlsStayDisabledAndDetectionRepeats) {
    // The host is set up before Dialog(), so the first detection already meets it. Each near miss
    // has one half of the pair that links elsewhere in these tests, 0x3A5E and 0xC17B: OtherVendor
    // has only the product right, OtherProduct only the vendor. 0xC19D is also what BootPid()
    // gives in ResetsTheStateOfAnEarlierLink, yet a device that shows it as its product ID is not
    // linked.
    switch (GetParam().kind) {
        case Absent::NoHost:
            hid = nullptr;
            break;
        case Absent::EmptyHost:
            break;
        case Absent::OtherVendor:
            host.Attach("/dev/hidraw0", 12, 12, 0x046D, 0xC17B);
            break;
        case Absent::OtherProduct:
            host.Attach("/dev/hidraw0", 12, 12, 0x3A5E, 0xC19D);
            break;
    }
    Dialog();
    RunFor(350);

    // A period of 100 ms puts detections at 100, 200 and 300 ms, so 350 ms see three of them.
    EXPECT_EQ(LinesEqual("DetectDevice...\n"), 3);
    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_FALSE(dlg->Shifter().Found());
    // Devices with other IDs are passed over without being opened.
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(LinkControls(false, true));
    EXPECT_EQ(timers.Period(kTimerDetect), 100u);
    EXPECT_FALSE(timers.Running(kTimerLinkStart));
    EXPECT_TRUE(dlg->Shifter().LinkProblem().empty());
}

INSTANTIATE_TEST_SUITE_P(Link, NoShifter,
                         ::testing::Values(AbsentCase{"NoHost", Absent::NoHost},
                                           AbsentCase{"EmptyHost", Absent::EmptyHost},
                                           AbsentCase{"OtherVendor", Absent::OtherVendor},
                                           AbsentCase{"OtherProduct", Absent::OtherProduct}),
                         CaseName<AbsentCase>);

// ---- a shifter found -------------------------------------------------------

struct LengthCase {
    std::size_t in;
    std::size_t out;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << "in" << c.in << "_out" << c.out; }

class FoundShifter : public LinkFixture, public ::testing::WithParamInterface<LengthCase> {};

// The length pairs show that 12 bytes are not taken for granted: the ring slots get the device's
// own lengths, and the expected reports are padded to its output length, 20 bytes in the second
// case.
TEST_P(FoundShifter, SendsProductIdReadThenTheLinkStartGroup) {
    const auto [in, out] = GetParam();
    auto dev = host.Attach("/dev/hidraw3", in, out);
    Dialog();
    RunFor(100);

    ASSERT_TRUE(dlg->LinkOpen());
    EXPECT_EQ(host.opened, std::vector<std::string>{"/dev/hidraw3"});
    EXPECT_EQ(dlg->Link().InputReportLength(), in);
    EXPECT_EQ(dlg->Link().OutputReportLength(), out);
    EXPECT_EQ(dlg->Link().Input().SlotBytes(), in);
    EXPECT_EQ(dlg->Link().Output().SlotBytes(), out);
    EXPECT_TRUE(LinkControls(true, true));
    EXPECT_FALSE(timers.Running(kTimerDetect));
    EXPECT_EQ(timers.Period(kTimerLinkStart), 1000u);

    // Exactly one report goes out at once.
    ASSERT_TRUE(dev->WaitForWrites(1));
    RunFor(999);
    // Reports are written by another thread. If the test did not wait for it to go idle, a second
    // report sent too early could still be under way when the count is read, and the check would
    // pass wrongly.
    WaitForWriterIdle();
    ASSERT_EQ(dev->WriteCount(), 1u);
    EXPECT_EQ(dev->Writes()[0].bytes, Padded({1, 4, 0x00, 0x81}, out));

    // One second after the link opened: the seven link-start reports.
    RunFor(1);
    ASSERT_TRUE(dev->WaitForWrites(8));
    const std::vector<Bytes> expected{
        Padded({1, 4, 0x74, 0x80}, out),     // H8 gain-register read
        Padded({1, 4, 0x6A, 0x80}, out),     // sequential gain-register read
        Padded({1, 4, 0x12, 0x10}, out),     // firmware-version read
        Padded({1, 4, 0x03, 0x80}, out),     // serial-number read
        Padded({1, 10, 1, 0}, out),          // mode switch on
        Padded({1, 4, 0x6B, 0x80}, out),     // analog-mode read
        Padded({1, 8, 0x2D, 1, 0x43}, out),  // intensity set, default
    };
    auto writes = dev->Writes();
    // Guards the indexing below, where expected[i] is compared with writes[i + 1] because
    // writes[0] is the product-ID read.
    ASSERT_EQ(writes.size(), 8u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(writes[i + 1].bytes, expected[i]) << "report " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Link, FoundShifter,
                         ::testing::Values(LengthCase{12, 12}, LengthCase{64, 20}));

using Discovery = LinkFixture;

TEST_F(Discovery, ShifterPluggedInLaterIsFoundHalfASecondAfterTheDeviceChange) {
    Dialog();
    RunFor(250);
    ASSERT_FALSE(dlg->LinkOpen());

    host.Attach("/dev/hidraw7");
    // The notification restarts the detection timer at 500 ms. Had the old 100 ms period run on,
    // the detection due at 300 ms would have linked the shifter 50 ms after it was plugged in, and
    // the check at 499 ms would fail.
    dlg->OnDeviceChange();
    RunFor(499);
    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_EQ(timers.Period(kTimerDetect), 500u);
    RunFor(1);
    EXPECT_TRUE(dlg->LinkOpen());
    EXPECT_EQ(dlg->Shifter().Path(), "/dev/hidraw7");
}

TEST_F(Discovery, DeviceChangeWhileLinkedChangesNothing) {
    host.Attach("/dev/hidraw7");
    Dialog();
    RunFor(100);
    ASSERT_TRUE(dlg->LinkOpen());
    dlg->OnDeviceChange();
    EXPECT_FALSE(timers.Running(kTimerDetect));
    // Even a stray detection must not reopen the running link.
    dlg->DetectDevice();
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_TRUE(dlg->LinkOpen());
}

// A link that went far: the alternative product answered, its stored gains
// read, the sequential calibration skipped (the stored values taken and the
// test begun), a gain change settling; then the shifter is pulled out.
TEST_F(Discovery, ResetsTheStateOfAnEarlierLink) {
    const ProductFacts& alt = kAlternativeProduct;
    auto dev = host.Attach("/dev/hidraw9");
    Dialog();
    RunFor(100);
    ASSERT_TRUE(dlg->LinkOpen());
    // The product ID comes first because the gain replies below use the reply numbers of the
    // alternative product. 0x9D, 0xC1 is read low byte first as 0xC19D, the value BootPid() must
    // show further down.
    Arrive(*dev, {Padded({2, 0, 0x08, 0x81, 0x9D, 0xC1})});  // product ID
    RunFor(1000);                                            // the link's start
    // 0x02, 0x01 becomes 0x102 in the same way. Both stored gains are 64, as is the last byte of
    // sequentialAtRest, so the lever's report differs from them only once that byte is set to 60.
    Arrive(*dev, {Padded({2, 0, 0x1A, 0x10, 0x02, 0x01}),    // firmware 1.2
                  Padded({2, 0, alt.h8GainReply, 0, 64}), Padded({2, 0, alt.seqGainReply, 0, 64})});
    const Bytes sequentialAtRest{1, 0, 0x04, 128, 128, 128, 128, 128, 128, 128, 128, 64};
    RunFor(alt.skipWindowMs);
    Arrive(*dev, {sequentialAtRest});  // the mode switch: a new intensity, a skip window
    // The mode switch began a skip window of its own, so a full window has to pass again before
    // the next report.
    RunFor(alt.skipWindowMs + 400);
    Arrive(*dev, {sequentialAtRest});
    // The click has to meet the button in its Skip state; the test stops here if the calibration
    // has not got that far.
    ASSERT_EQ(controls.GetText(res::id::kAdjust), "Skip");
    dlg->OnButtonClicked(res::id::kAdjust);
    Arrive(*dev, {Padded({2, 0, 0x7E, 0, 170, 91, 150, 110, 70, 150, 110, 70}),
                  Padded({2, 0, 0x86, 0, 100, 50})});
    Bytes gainChanged = sequentialAtRest;
    gainChanged[11] = 60;
    Arrive(*dev, {gainChanged});
    Unplug(*dev);

    auto& d = *dlg;
    // What the link left, as detection finds it.
    ASSERT_FALSE(d.Values().Tune()[0] == 0);
    // Kept for comparison, since the reset zeroes only the first entry. The checks before
    // detection matter as much as those after it: without them, a value that was never set would
    // pass for one that had been reset.
    const int tune1 = d.Values().Tune()[1];
    ASSERT_EQ(d.Values().SeqBound(), (std::array<int, 2>{100, 50}));
    ASSERT_TRUE(d.Steps().Adjust());
    ASSERT_EQ(d.Sampler().Samples(), 8);
    ASSERT_NE(d.Intensity().GainSettleTime(), 0u);
    ASSERT_EQ(d.Shifter().FirmwareVersion(), 0x102);
    ASSERT_NE(d.Values().Calib(), (std::array<int, 8>{}));
    ASSERT_EQ(d.Shifter().BootPid(), 0xC19D);
    ASSERT_NE(d.Steps().TestProgress(), 0);
    ASSERT_TRUE(d.Gains().Known(false) && d.Gains().Known(true));

    d.DetectDevice();

    EXPECT_FALSE(d.Shifter().Found());
    EXPECT_EQ(d.Values().Tune()[0], 0);
    EXPECT_EQ(d.Values().Tune()[1], tune1);  // only the "known" marker is forgotten
    // Here too only entry 0 is cleared, from 100 to 0, and the 50 in entry 1 is left over from the
    // old link.
    EXPECT_EQ(d.Values().SeqBound()[0], 0);
    EXPECT_EQ(d.Values().SeqBound()[1], 50);
    EXPECT_FALSE(d.Steps().Adjust());
    EXPECT_EQ(d.Sampler().Samples(), 0);
    EXPECT_EQ(d.Intensity().GainSettleTime(), 0u);
    EXPECT_EQ(d.Shifter().FirmwareVersion(), -1);
    EXPECT_EQ(d.Values().Calib(), (std::array<int, 8>{}));
    EXPECT_EQ(d.Shifter().BootPid(), 0);
    EXPECT_EQ(d.Steps().TestProgress(), 0);
    EXPECT_FALSE(d.Gains().Known(false));
    EXPECT_FALSE(d.Gains().Known(true));
    EXPECT_EQ(d.Shifter().Path(), "/dev/hidraw9");  // kept from link to link
    EXPECT_EQ(d.Steps().Word(), 0u);
}

// ---- which of several devices is linked ------------------------------------

struct ChoiceCase {
    const char* name;
    std::string remembered;
    std::vector<HidDeviceInfo> attached;
    std::string linked;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const std::string kLongPath = "/dev/" + std::string(255, 'x');  // 260 characters

class DeviceChoice : public LinkFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DeviceChoice, FirstMatchingDeviceInOrderIsLinkedAndRemembered) {
    const ChoiceCase& c = GetParam();
    Dialog();
    if (!c.remembered.empty()) {
        // An earlier link remembers its path.
        auto earlier = host.Attach(c.remembered);
        // A real link makes the dialog remember the path. The earlier shifter is then unplugged,
        // so that only the devices in c.attached are there to choose from.
        dlg->DetectDevice();
        ASSERT_TRUE(dlg->LinkOpen());
        Unplug(*earlier);
        ASSERT_EQ(dlg->Shifter().Path(), c.remembered);
        // Drops the earlier open, so that the list checked below holds only those of the choice
        // itself.
        host.opened.clear();
    }
    for (auto& info : c.attached) host.Attach(info.path, 12, 12, info.vendorId, info.productId);
    dlg->DetectDevice();

    ASSERT_TRUE(dlg->LinkOpen());
    // A single entry also shows that no other device was opened on trial and that a device listed
    // twice is opened once.
    EXPECT_EQ(host.opened, std::vector<std::string>{c.linked});
    EXPECT_EQ(dlg->Shifter().Device()->path, c.linked);
    EXPECT_EQ(dlg->Shifter().Path(), c.linked);
}

const HidDeviceInfo kA{"/dev/hidraw1", 0x3A5E, 0xC17B};
const HidDeviceInfo kB{"/dev/hidraw2", 0x3A5E, 0xC17B};

// A remembered path gives no priority: with kB remembered and kA listed first, kA is linked. A
// device with other IDs or an overlong path does not end the search, which goes on to kB behind
// it.
INSTANTIATE_TEST_SUITE_P(
    Link, DeviceChoice,
    ::testing::Values(
        ChoiceCase{"NothingRemembered", "", {kA, kB}, kA.path},
        ChoiceCase{"RememberedFirst", kA.path, {kA, kB}, kA.path},
        ChoiceCase{"RememberedSecondLosesToFirst", kB.path, {kA, kB}, kA.path},
        ChoiceCase{"RememberedUnplugged", "/dev/hidraw8", {kB}, kB.path},
        ChoiceCase{"OtherControllerFirst", "", {{"/dev/hidraw0", 0x045E, 0x028E}, kB}, kB.path},
        ChoiceCase{"SameDeviceListedTwice", kA.path, {kA, kA}, kA.path},
        ChoiceCase{"OverlongPathSkipped", "", {{kLongPath, 0x3A5E, 0xC17B}, kB}, kB.path}),
    CaseName<ChoiceCase>);

TEST_F(Discovery, OverlongPathIsReportedAndNeverRemembered) {
    host.Attach(kLongPath);
    Dialog();
    dlg->DetectDevice();
    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_TRUE(dlg->Shifter().Path().empty());
    EXPECT_TRUE(diag.Contains("shifter path unusable (260 characters), ignored\n"));
}

// ---- a shifter that cannot be linked ---------------------------------------

enum class Fault { Permission, OpenError, ShortInput, ShortOutput, UnknownLengths, HugeInput };

struct FaultCase {
    const char* name;
    Fault fault;
    std::size_t in;
    std::size_t out;
    std::string line;     // the diagnostic line
    std::string problem;  // a part of the words for the user
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class UnusableShifter : public LinkFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UnusableShifter, IsNotLinkedIsExplainedAndSearchGoesOn) {
    const FaultCase& c = GetParam();
    std::shared_ptr<FakeDeviceState> dev;
    // The four length faults share one branch, as only their in and out values differ. For the two
    // shifters that cannot be opened dev stays null, and the transfer checks below are skipped.
    switch (c.fault) {
        case Fault::Permission:
            host.AttachUnopenable("/dev/hidraw5", true, "Permission denied");
            break;
        case Fault::OpenError:
            host.AttachUnopenable("/dev/hidraw5", false, "Device or resource busy");
            break;
        default:
            dev = host.Attach("/dev/hidraw5", c.in, c.out);
            break;
    }
    Dialog();
    RunFor(100);

    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_FALSE(dlg->Shifter().Found());
    EXPECT_FALSE(dlg->Link().Transport());
    EXPECT_FALSE(dlg->Link().Device());
    EXPECT_TRUE(diag.Contains(c.line)) << "missing: " << c.line;
    EXPECT_NE(dlg->Shifter().LinkProblem().find(c.problem), std::string::npos)
        << dlg->Shifter().LinkProblem();
    EXPECT_TRUE(LinkControls(false, true));
    EXPECT_EQ(timers.Period(kTimerDetect), 100u);
    if (dev) {
        // Opened to learn its lengths, then let go without a single transfer.
        EXPECT_TRUE(dev->Destroyed());
        EXPECT_EQ(dev->Reads(), 0);
        EXPECT_EQ(dev->WriteCount(), 0u);
    }

    // Detection keeps trying; once the shifter is gone the problem goes too.
    host.DetachAll();
    // These 100 ms hold one detection. It finds no device and must clear the text, or the user
    // would go on reading about a shifter that is no longer there.
    RunFor(100);
    EXPECT_TRUE(dlg->Shifter().LinkProblem().empty());

    // A good shifter on the same path is linked by the next detection.
    host.Attach("/dev/hidraw5");
    RunFor(100);
    EXPECT_TRUE(dlg->LinkOpen());
    EXPECT_TRUE(dlg->Shifter().LinkProblem().empty());
}

// ShortInput is one byte below the 12 that FoundShifter links with. HugeInput is 2 to the power of
// 30, or 1073741824 bytes, and is refused although its output length is fine. Only the permission
// case sends the user to the udev command; the other open error passes on the system's own words.
INSTANTIATE_TEST_SUITE_P(
    Link, UnusableShifter,
    ::testing::Values(
        FaultCase{"Permission", Fault::Permission, 0, 0,
                  "cannot open the shifter at /dev/hidraw5: Permission denied\n",
                  "korvex-tool --print-udev-rule"},
        FaultCase{"OpenError", Fault::OpenError, 0, 0,
                  "cannot open the shifter at /dev/hidraw5: Device or resource busy\n",
                  "Device or resource busy"},
        FaultCase{"ShortInput", Fault::ShortInput, 11, 12,
                  "shifter report lengths too short (input 11, output 12 bytes)\n", "too short"},
        FaultCase{"ShortOutput", Fault::ShortOutput, 12, 2,
                  "shifter report lengths too short (input 12, output 2 bytes)\n", "too short"},
        FaultCase{"UnknownLengths", Fault::UnknownLengths, 0, 0,
                  "shifter report lengths too short (input 0, output 0 bytes)\n", "too short"},
        FaultCase{"HugeInput", Fault::HugeInput, std::size_t{1} << 30, 12,
                  "shifter report lengths too long (input 1073741824, output 12 bytes)\n",
                  "report lengths"}),
    CaseName<FaultCase>);

TEST_F(Discovery, PermissionProblemTellsTheUserToReplugAfterTheRule) {
    host.AttachUnopenable("/dev/hidraw5", true, "Permission denied");
    Dialog();
    dlg->DetectDevice();
    const std::string& p = dlg->Shifter().LinkProblem();
    // The text must name the trouble, the remedy and the last step. udev normally applies its
    // rules when a device is added, so a node that already exists keeps its old permissions until
    // the shifter is plugged in again.
    EXPECT_NE(p.find("may not open"), std::string::npos) << p;
    EXPECT_NE(p.find("udev rule"), std::string::npos) << p;
    EXPECT_NE(p.find("plug it in again"), std::string::npos) << p;
}

}  // namespace
}  // namespace korvex::testing
