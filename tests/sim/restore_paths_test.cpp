// The window's "Restore previous" and the terminal's --restore write the same
// restore: each driven through its own path against a simulated shifter in
// virtual time, the shifter receives the same writes and commits in the same
// order, at the same times from the restore's first report.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/restore_groups.h"
#include "link/shifter_contract.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/memory_window.h"
#include "manual_ports/pumped_transport.h"
#include "manual_ports/recording_diagnostics.h"
#include "manual_ports/table_controls.h"
#include "manual_ports/virtual_loop.h"
#include "session/link_session.h"
#include "shell/gear_shift_dlg.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex {
namespace {

// What a restore writes, as a backup or a calibration file carries it.
StoredSet Written() {
    StoredSet w;
    w.h8 = {180, 90, 140, 100, 60, 140, 100, 60};
    w.sequential = {160, 80};
    w.h8Gain = 0x0A;
    w.sequentialGain = 0x0B;
    w.analogModeOn = true;
    return w;
}

// One report as the shifter got it, its time counted from the restore's first.
struct Got {
    std::uint32_t at = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Got&) const = default;
};

void PrintTo(const Got& g, std::ostream* os) {
    *os << "t+" << g.at << " [";
    for (auto b : g.bytes) *os << ' ' << int(b);
    *os << " ]";
}

bool ChangesStore(const std::vector<std::uint8_t>& b) {
    return b.size() > 1 &&
           (b[1] == contract::cls::kRegisterWrite || b[1] == contract::cls::kCommit);
}

// The writes and commits the shifter received from index `from` on.
std::vector<Got> StoreWrites(sim::SimulatedShifter& s, std::size_t from) {
    const auto received = s.Received();
    std::vector<Got> out;
    for (std::size_t i = from; i < received.size(); ++i) {
        if (ChangesStore(received[i].bytes)) out.push_back({received[i].time, received[i].bytes});
    }
    const std::uint32_t first = out.empty() ? 0 : out[0].at;
    for (Got& g : out) g.at -= first;
    return out;
}

class OneBackup final : public CalibrationBackups {
public:
    BackupKept Keep(const ShifterRecord&) override {
        BackupKept k;
        k.ok = true;
        k.name = "20261215T115000Z.json";
        k.where = "backups/20261215T115000Z.json";
        return k;
    }
    std::optional<BackupFound> Previous(const ShifterRecord&) override { return previous; }
    std::optional<BackupFound> previous;
};

// A simulated shifter behind a pumped link, in virtual time.
class Bench {
public:
    explicit Bench(sim::ShifterConfig config) : m_loop(clock, timers), m_host(clock) {
        config.attached = true;
        shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        m_host.SetVirtualTime(true);
        path = m_host.Add(shifter);
    }

    void Pumping(std::function<LinkTransport*()> transport, std::function<void(int)> onTimer = {}) {
        VirtualLoop::Hooks hooks = PumpedLinkHooks(m_loop, std::move(transport),
                                                   [this] { return shifter->NextEventTime(); });
        hooks.onTimer = std::move(onTimer);
        m_loop.SetHooks(std::move(hooks));
    }

    ManualClock clock;
    ManualTimers timers;
    VirtualLoop m_loop;
    sim::SimulatedHidHost m_host;
    std::shared_ptr<sim::SimulatedShifter> shifter;
    std::string path;
};

std::vector<Got> ThroughTheWindow(sim::ShifterConfig config, const StoredSet& w) {
    Bench bench(config);
    TableControls controls;
    RecordingDiagnostics diag;
    MemoryWindow window(807, 471);
    NullTextRenderer text;
    OneBackup backups;
    DialogPorts ports{bench.clock, bench.timers,         controls, diag, &bench.m_host, window,
                      text,        &MakePumpedTransport, nullptr};
    auto dlg = std::make_unique<CZentraGearShiftDlg>(ports, DialogOptions{});
    bench.Pumping([&dlg] { return dlg->Link().Transport(); }, [&dlg](int id) { dlg->OnTimer(id); });
    dlg->SetBackups(&backups);
    dlg->OnInitDialog();
    // Found, linked and started.
    EXPECT_EQ(bench.m_loop.RunFor(3000), VirtualLoop::End::Idle);
    EXPECT_TRUE(dlg->LinkOpen());
    dlg->ReadHeldBlocks();
    EXPECT_EQ(bench.m_loop.RunFor(500), VirtualLoop::End::Idle);
    EXPECT_TRUE(dlg->Held().Complete());

    BackupFound found;
    found.savedAt = "2026-12-15T11:50:00Z";
    found.where = "backups/20261215T115000Z.json";
    found.values = dlg->Held();
    static_cast<StoredSet&>(found.values) = w;
    backups.previous = found;

    const std::size_t from = bench.shifter->Received().size();
    EXPECT_TRUE(dlg->RestorePreviousBackup());
    EXPECT_EQ(bench.m_loop.RunFor(1000), VirtualLoop::End::Idle);
    auto got = StoreWrites(*bench.shifter, from);
    dlg.reset();
    return got;
}

std::vector<Got> ThroughTheTerminal(sim::ShifterConfig config, const StoredSet& w) {
    Bench bench(config);
    PumpedTransport* transport = nullptr;
    bench.Pumping([&transport] { return static_cast<LinkTransport*>(transport); });
    session::LinkSession s(bench.m_host, bench.clock, nullptr, 2000, [&transport] {
        auto t = std::make_unique<PumpedTransport>();
        transport = t.get();
        return t;
    });
    EXPECT_TRUE(s.Open(bench.path)) << s.Error();
    EXPECT_TRUE(s.TakeOver()) << s.Error();

    const std::size_t from = bench.shifter->Received().size();
    EXPECT_TRUE(s.WriteStored(w)) << s.Error();
    EXPECT_EQ(s.StoreGroupsConfirmed(), 2);
    s.Close();
    transport = nullptr;  // gone with the link
    return StoreWrites(*bench.shifter, from);
}

struct Product {
    const char* name;
    sim::ShifterConfig config;
};

void PrintTo(const Product& p, std::ostream* os) { *os << p.name; }

class RestorePaths : public ::testing::TestWithParam<Product> {};

TEST_P(RestorePaths, WindowAndTerminalSendTheSameRestore) {
    const StoredSet w = Written();
    const std::vector<Got> window = ThroughTheWindow(GetParam().config, w);
    const std::vector<Got> terminal = ThroughTheTerminal(GetParam().config, w);
    EXPECT_EQ(window, terminal);

    // The table's shape: the analog-mode write, then each group ending in its
    // commit, the next group only after the commit's pause.
    ASSERT_EQ(terminal.size(), 9u);
    EXPECT_EQ(terminal[0].bytes[1], contract::cls::kRegisterWrite);
    EXPECT_EQ(terminal[0].bytes[2], contract::reg::kAnalogMode);
    EXPECT_EQ(terminal[0].bytes[4], restore::AnalogValue(w.analogModeOn));
    EXPECT_EQ(terminal[4].bytes[1], contract::cls::kCommit);
    EXPECT_EQ(terminal[8].bytes[1], contract::cls::kCommit);
    EXPECT_EQ(terminal[4].at, 0u);
    EXPECT_EQ(terminal[5].at - terminal[4].at, kRestoreCommitPauseMs);
}

INSTANTIATE_TEST_SUITE_P(Products, RestorePaths,
                         ::testing::Values(Product{"main", {}},
                                           Product{"alternative", sim::AlternativeProductConfig()}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex
