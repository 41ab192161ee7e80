// A terminal action interrupted (SIGINT, SIGTERM, SIGHUP ask for it) stops
// waiting and closes its link as Close does: the shifter gets its stored gain
// back and its mode switched off, a write group already on its way ends with
// its commit, and restore says which values the shifter now holds.
#include "session/interruption.h"

#include <functional>

#include "cli/calibration_file.h"
#include "cli_fixture.h"
#include "link/shifter_contract.h"

namespace korvex::cli::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool IsClass(const Bytes& b, std::uint8_t cls) { return b.size() > 1 && b[1] == cls; }
// A register write of this register.
bool Writes(const Bytes& b, std::uint8_t reg) {
    return IsClass(b, contract::cls::kRegisterWrite) && b.size() > 2 && b[2] == reg;
}

struct Case {
    const char* name;
    std::vector<std::string> args;  // the file, where one is needed, is "cal.json"
    // The report whose arrival at the shifter stands for the signal.
    std::function<bool(const Bytes&)> at;
    const char* message;
    bool fileLeft;  // "out.json" exists afterwards
    int commits;    // commits the shifter got after the signal's report
    bool sequentialWritten;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Interrupted : public CliFixture, public ::testing::WithParamInterface<Case> {
protected:
    ~Interrupted() override { session::ClearInterruption(); }
};

TEST_P(Interrupted, TheLinkIsClosedAsCloseDoesAndTheUserIsTold) {
    const Case& c = GetParam();
    auto shifter = Add();
    ASSERT_EQ(Run({"--save", File("cal.json")}), 0) << err.str();
    // Another calibration to restore, so that every value is written.
    Write(File("cal.json"), [&] {
        std::string text = Read(File("cal.json"));
        const auto at = text.find("\"boundary_1_3\": 150");
        if (at != std::string::npos) text.replace(at, 19, "\"boundary_1_3\": 160");
        const auto down = text.find("\"down\": 168");
        if (down != std::string::npos) text.replace(down, 11, "\"down\": 170");
        return text;
    }());
    const std::size_t before = shifter->Received().size();
    bool signalled = false;
    std::size_t signalIndex = 0;
    shifter->SetOnReceived([&](const sim::ReceivedReport& r) {
        if (!signalled && c.at(r.bytes)) {
            signalled = true;
            session::RequestInterruption();
        }
    });

    std::vector<std::string> args;
    for (const auto& a : c.args) {
        args.push_back(a == "cal.json" ? File("cal.json") : a == "out.json" ? File("out.json") : a);
    }
    EXPECT_EQ(Run(args), 1);
    shifter->SetOnReceived(nullptr);
    ASSERT_TRUE(signalled) << "the run never sent the report that stands for the signal";
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_EQ(std::filesystem::exists(File("out.json")), c.fileLeft);

    const auto received = shifter->Received();
    for (std::size_t i = before; i < received.size(); ++i) {
        if (c.at(received[i].bytes)) {
            signalIndex = i;
            break;
        }
    }
    int commits = 0;
    bool sequential = false;
    for (std::size_t i = signalIndex; i < received.size(); ++i) {
        commits += IsClass(received[i].bytes, contract::cls::kCommit);
        sequential =
            sequential || Writes(received[i].bytes, 0x7E) || Writes(received[i].bytes, 0x6A);
    }
    EXPECT_EQ(commits, c.commits);
    EXPECT_EQ(sequential, c.sequentialWritten);
    // Handed back: the mode switched off, last of all (an action never sets
    // the live gain, so there is no gain of its own to take back).
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(IsClass(received.back().bytes, contract::cls::kModeSwitch));
    EXPECT_EQ(received.back().bytes.size() > 2 ? received.back().bytes[2] : 0xFF, 0);
    EXPECT_FALSE(shifter->ModeSwitchOn());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Interrupted,
    ::testing::Values(
        Case{"RestoreInTheH8Group",
             {"--restore", "cal.json"},
             [](const Bytes& b) { return Writes(b, 0x76); },
             "the shifter now holds the file's H8 values, H8 gain and analog mode, but still its "
             "old sequential boundaries and sequential gain",
             false,
             1,
             false},
        Case{"RestoreAtTheTakeover",
             {"--restore", "cal.json"},
             [](const Bytes& b) { return IsClass(b, contract::cls::kModeSwitch); },
             "interrupted before anything was written: the shifter is unchanged",
             false,
             0,
             false},
        Case{"SaveAtTheTakeover",
             {"--save", "out.json"},
             [](const Bytes& b) { return IsClass(b, contract::cls::kModeSwitch); },
             "interrupted by a signal",
             false,
             0,
             false},
        Case{"DumpAtTheTakeover",
             {"--dump"},
             [](const Bytes& b) { return IsClass(b, contract::cls::kModeSwitch); },
             "interrupted by a signal",
             false,
             0,
             false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::cli::testing
