// The window's close and a terminal action's close end a link on the same
// ShifterLink: for the same shifter, taken over the same way, the shifter
// receives the same last reports from both.
#include <chrono>
#include <thread>

#include "cli_fixture.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/memory_window.h"
#include "manual_ports/recording_diagnostics.h"
#include "manual_ports/table_controls.h"
#include "session/link_session.h"
#include "shell/gear_shift_dlg.h"

namespace korvex::cli::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct CloseCase {
    const char* name;
    bool alternative;
    bool sequential;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class SameClose : public CliFixture, public ::testing::WithParamInterface<CloseCase> {
protected:
    sim::ShifterConfig Config() const {
        sim::ShifterConfig config =
            GetParam().alternative ? sim::AlternativeProductConfig() : sim::ShifterConfig{};
        config.sequentialMode = GetParam().sequential;
        config.storedH8Gain = 0x21;
        config.storedSequentialGain = 0x33;
        return config;
    }
    static std::vector<Bytes> Since(sim::SimulatedShifter& shifter, std::size_t from) {
        std::vector<Bytes> out;
        const auto all = shifter.Received();
        for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].bytes);
        return out;
    }

    // What the shifter receives when the window closes a link it started as
    // usual, once the stored gains and the mode switch are known.
    std::vector<Bytes> WindowClose() {
        auto shifter = Add(Config());
        ManualTimers timers;
        TableControls controls;
        RecordingDiagnostics diag;
        MemoryWindow window(807, 471);
        NullTextRenderer text;
        DialogOptions options;
        options.fitCandidates = 1;  // the panel's zone search is not looked at here
        CZentraGearShiftDlg dlg(
            DialogPorts{clock, timers, controls, diag, &host, window, text, nullptr, nullptr},
            options);
        dlg.OnInitDialog();
        dlg.DetectDevice();
        EXPECT_TRUE(dlg.LinkOpen());
        // The link start comes a second later, when the product is known.
        for (int i = 0; i < 200 && dlg.Shifter().BootPid() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            dlg.Tick();
        }
        dlg.LinkStart();
        const bool sequential = GetParam().sequential;
        for (int i = 0; i < 200; ++i) {
            if (dlg.Gains().Valid() && dlg.StoredGainKnown(sequential) &&
                dlg.SequentialMode() == sequential && shifter->ModeSwitchOn()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            dlg.Tick();
        }
        EXPECT_TRUE(dlg.Gains().Valid() && dlg.StoredGainKnown(sequential));
        EXPECT_EQ(dlg.SequentialMode(), sequential);
        // What the last tick queued (a mode change sets the intensity) is
        // not part of the close.
        for (int i = 0; i < 200 && !dlg.Link().Output().Empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::size_t before = shifter->Received().size();
        dlg.OnClose();
        EXPECT_FALSE(shifter->ModeSwitchOn());
        return Since(*shifter, before);
    }

    // The same for a terminal action that took the shifter over.
    std::vector<Bytes> TerminalClose() {
        auto shifter = Add(Config());
        session::LinkSession s(host, clock, nullptr);
        EXPECT_TRUE(s.Open(paths.back())) << s.Error();
        EXPECT_TRUE(s.TakeOver()) << s.Error();
        EXPECT_EQ(s.SequentialMode(), GetParam().sequential);
        const std::size_t before = shifter->Received().size();
        s.Close();
        EXPECT_FALSE(shifter->ModeSwitchOn());
        return Since(*shifter, before);
    }
};

TEST_P(SameClose, WindowAndTerminalSendTheSameLastReports) {
    const std::vector<Bytes> window = WindowClose();
    const std::vector<Bytes> terminal = TerminalClose();
    // The stored gain of the mode the shifter is in, then the mode off.
    Bytes restore{1, 8, 0x2D, 1, static_cast<std::uint8_t>(GetParam().sequential ? 0x33 : 0x21)};
    Bytes off{1, 10, 0, 0};
    restore.resize(12, 0);
    off.resize(12, 0);
    EXPECT_EQ(window, (std::vector<Bytes>{restore, off}));
    EXPECT_EQ(terminal, window);
}

INSTANTIATE_TEST_SUITE_P(Close, SameClose,
                         ::testing::Values(CloseCase{"MainH8", false, false},
                                           CloseCase{"MainSequential", false, true},
                                           CloseCase{"AlternativeH8", true, false},
                                           CloseCase{"AlternativeSequential", true, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace korvex::cli::testing
