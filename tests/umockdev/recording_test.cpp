// Recording a link to an emulated hidraw node: the identity comes from the
// node's sysfs entries, the reports from both handles.
#include "recording/recording_host.h"
#include "support/temp_folder.h"
#include "umockdev/umockdev_fixture.h"

namespace korvex::testing {
namespace {

// Runs one request and its answer through a recording host, then reads the file back and checks
// it, so writing and loading are tested together.
TEST_F(UmockdevFixture, ARecordedHidrawLinkNamesTheDeviceAndHoldsBothDirections) {
    Plug(NodeSpec{});
    TempFolder folder;
    const std::string file = (folder / "node.rec").string();
    std::string error;
    auto sink = recording::RecordingSink::Create(file, recording::kDefaultLimitBytes,
                                                 &recording::SteadyMicros, nullptr, error);
    ASSERT_TRUE(sink) << error;
    {
        // The enclosing block destroys the opened device first and the recorder after it, both
        // before the sink is released and the file is loaded.
        recording::RecordingHost recorder(host, sink, &recording::DefaultIdentity);
        const auto listed = recorder.Enumerate(0x3A5E, 0xC17B);
        ASSERT_EQ(listed.size(), 1u);
        HidOpenResult opened = recorder.Open(listed[0].path);
        ASSERT_NE(opened.device, nullptr) << opened.error;
        const std::uint8_t ask[12] = {1, 4, 0x12, 0x10};  // the firmware register
        ASSERT_EQ(opened.device->Write(ask).status, HidStatus::Ok);
        std::uint8_t reply[12] = {};
        // Reports that do not start with 2 are skipped; after 100 reads the loop gives up and the
        // assertion below fails instead of hanging.
        for (int i = 0; i < 100 && reply[0] != 2; ++i) opened.device->Read(reply, 100);
        ASSERT_EQ(reply[0], 2);
    }
    sink.reset();

    recording::Recording r;
    ASSERT_TRUE(recording::LoadRecording(file, r, error)) << error;
    // Must be an assertion that ends the test, since links[0] is indexed next.
    ASSERT_EQ(r.links.size(), 1u);
    const recording::DeviceIdentity& id = r.links[0].identity;
    EXPECT_EQ(id.path, "/dev/hidraw0");
    EXPECT_EQ(id.name, "Korvex Shifter");
    EXPECT_EQ(id.bus, 3);
    EXPECT_EQ(id.vendorId, 0x3A5E);
    EXPECT_EQ(id.productId, 0xC17B);
    EXPECT_EQ(id.descriptor, NumberedDescriptor());
    bool sent = false, answered = false;
    // The flags accumulate over the whole link, so other reports may lie between the request and
    // its answer; their order is not checked.
    for (const auto& report : r.links[0].reports) {
        sent |= report.output && report.bytes[1] == 4 && report.bytes[2] == 0x12;
        answered |= !report.output && report.bytes[0] == 2;
    }
    EXPECT_TRUE(sent);
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace korvex::testing
