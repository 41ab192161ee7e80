// The recorder on the link's real reader and writer threads (a terminal
// action against a simulated shifter in real time), and the recording
// played back through the same threads.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/actions.h"
#include "cli/cli_options.h"
#include "platform/steady_clock.h"
#include "recording/recording_host.h"
#include "simulated_shifter/simulated_shifter.h"
#include "tests/recording/hid_recorder_grammar.h"
#include "tests/support/temp_folder.h"

namespace korvex {
namespace {

// --dump against one simulated shifter on host (wrapped by record when given).
int Dump(sim::SimulatedHidHost& sims, std::shared_ptr<recording::RecordingSink> sink,
         std::string& out) {
    std::unique_ptr<recording::RecordingHost> recorder;
    HidHost* host = &sims;
    if (sink) {
        recorder = std::make_unique<recording::RecordingHost>(sims, std::move(sink),
                                                              &recording::DefaultIdentity);
        host = recorder.get();
    }
    SteadyClock clock;
    std::ostringstream o, e;
    cli::CliContext context{*host, clock, nullptr, o, e, "test"};
    const int status = cli::RunCliRequest(cli::ParseCliRequest({"korvex-tool", "--dump"}), context);
    out = o.str();
    EXPECT_EQ(e.str(), "");
    return status;
}

TEST(RecordedSession, ADumpOnTheLinkThreadsIsRecordedAndReplaysToTheSameDump) {
    testing::TempFolder folder;
    const std::string file = (folder / "dump.rec").string();
    SteadyClock clock;
    std::string recorded;
    {
        std::string error;
        auto sink = recording::RecordingSink::Create(file, recording::kDefaultLimitBytes,
                                                     &recording::SteadyMicros, nullptr, error);
        ASSERT_TRUE(sink) << error;
        sim::SimulatedHidHost sims(clock);
        sims.Add(std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock));
        ASSERT_EQ(Dump(sims, std::move(sink), recorded), 0);
    }
    EXPECT_EQ(testing::HidRecorderFileFault(testing::SlurpText(file)), "");
    auto loaded = std::make_shared<recording::Recording>();
    std::string error;
    ASSERT_TRUE(recording::LoadRecording(file, *loaded, error)) << error;
    ASSERT_EQ(loaded->links.size(), 1u);
    int outputs = 0, replies = 0;
    for (const auto& r : loaded->links[0].reports) {
        outputs += r.output;
        replies += !r.output && r.bytes[0] == 2;
    }
    EXPECT_GT(outputs, 0);
    EXPECT_GT(replies, 0);

    // Another serial number in the memory: the dump can only show the
    // recorded one if the replies come from the recording.
    sim::ShifterConfig other;
    other.serial = 4242;
    sim::SimulatedHidHost sims(clock);
    auto shifter = std::make_shared<sim::SimulatedShifter>(other, clock);
    shifter->SetReplay(loaded);
    sims.Add(shifter);
    std::string replayed;
    ASSERT_EQ(Dump(sims, nullptr, replayed), 0);
    EXPECT_EQ(replayed, recorded);
}

}  // namespace
}  // namespace korvex
