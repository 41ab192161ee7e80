// The shifter pulled out at every 10 ms point of plug-in, link start, the H8
// calibration's store, Apply and the close sequence, then plugged in again.
// Each run is the whole program (the dialog, the pumped link, a simulated
// shifter) in virtual time; a pull may land inside one of the dialog's
// blocking pauses, where the device goes at once and its device-change
// message waits for the handler to return, as in a message loop.
//
// Every run must show: nothing reaches the shifter while it is out; the
// controls are disabled once the link is gone; the next link starts clean
// (the product-ID read first, with nothing of the old link waiting in the
// rings, its reply the first one handled, the link start one second later);
// nothing is stored on the new link, where the lever never works the gates
// again; and the run ends normally. The last part replugs after the whole
// session and leaves the lever at rest while the window repaints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/commands.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/memory_window.h"
#include "manual_ports/pumped_transport.h"
#include "manual_ports/recording_diagnostics.h"
#include "manual_ports/table_controls.h"
#include "manual_ports/virtual_loop.h"
#include "platform/text_renderer.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::headless {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Received {
    std::uint64_t t = 0;
    Bytes bytes;
};

struct Line {
    std::uint64_t t = 0;
    std::string text;
};

// The report is the given row of the command catalogue (main product).
bool Is(const Bytes& r, Command row) {
    const CommandRow& c = CommandRowOf(row);
    if (r.size() < 2u + c.fixedCount || r[0] != 1 || r[1] != c.reportClass) return false;
    for (std::size_t i = 0; i < c.fixedCount; ++i) {
        if (r[2 + i] != c.fixed[i]) return false;
    }
    return true;
}

// What the script does, and when (virtual ms from the dialog's start).
struct Step {
    std::uint64_t t = 0;
    std::function<void()> action;
};

// One run: the dialog on manual ports with a simulated shifter behind the
// pumped link. Pull and plug times are hardware events: they happen at
// their time even while the dialog sleeps.
class Bench {
public:
    static constexpr int kFitCandidates = 20;

    explicit Bench(int fitCandidates = kFitCandidates)
        : m_window(807, 471), m_loop(m_clock, m_timers), m_host(m_clock) {
        m_diag.SetForward([this](std::string_view text) {
            lines.push_back({m_loop.Now(), std::string(text)});
        });
        sim::ShifterConfig config;
        config.attached = false;
        config.seed = 3;
        m_shifter = std::make_shared<sim::SimulatedShifter>(config, m_clock);
        m_shifter->SetOnReceived([this](const sim::ReceivedReport& r) { OnReceived(r); });
        m_host.SetVirtualTime(true);
        m_path = m_host.Add(m_shifter);
        // The device-change message reaches the dialog when its thread is free.
        m_host.SetOnDeviceChange([this] { m_changePending = true; });

        DialogOptions options;
        options.fitCandidates = fitCandidates;
        DialogPorts ports{m_clock,  m_timers, m_controls,           m_diag, &m_host,
                          m_window, m_text,   &MakePumpedTransport, nullptr};
        m_dlg = std::make_unique<CZentraGearShiftDlg>(ports, options);
        VirtualLoop::Hooks hooks = PumpedLinkHooks(
            m_loop, [this] { return m_dlg->Link().Transport(); },
            [this] { return m_shifter->NextEventTime(); });
        hooks.onTimer = [this](int id) { m_dlg->OnTimer(id); };
        hooks.work = [this] { return Work(); };
        hooks.nextWork = [this] {
            std::optional<std::uint64_t> next;
            if (m_nextScript < m_script.size()) next = m_script[m_nextScript].t;
            return next;
        };
        m_loop.SetHooks(std::move(hooks));
        m_dlg->OnInitDialog();
    }

    // ---- the script -------------------------------------------------------
    std::uint64_t Plug(std::uint64_t t) {
        m_loop.At(t, [this] { m_host.Plug(m_path); });
        return t;
    }
    std::uint64_t Unplug(std::uint64_t t) {
        m_loop.At(t, [this] { m_host.Unplug(m_path); });
        return t;
    }
    std::uint64_t Lever(std::uint64_t t, const std::string& gate, std::uint32_t ms) {
        m_script.push_back({t, [this, gate, ms] { m_shifter->MoveLeverToGate(gate, ms); }});
        return t + ms;
    }
    std::uint64_t Click(std::uint64_t t, int id) {
        m_script.push_back({t, [this, id] {
                                if (!m_controls.IsEnabled(id) || !m_controls.IsVisible(id)) return;
                                if (id == res::id::kClose) {
                                    m_dlg->OnClose();
                                } else {
                                    m_dlg->OnButtonClicked(id);
                                }
                            }});
        return t;
    }
    // Points at the even-gears limit line at the map's left edge (where no
    // boundary line is near) and drags it 5 units down.
    std::uint64_t DragLimit(std::uint64_t t) {
        auto at = [this](int value) {
            const int rows = 277 - value;  // panel row of a limit's value
            return std::pair{22, static_cast<int>(rows * m_dlg->ScaleY() + 0.5)};
        };
        m_script.push_back({t, [this, at] {
                                m_limit = m_dlg->Values().Tune()[0];
                                const auto [x, y] = at(m_limit);
                                m_dlg->OnMouseMove(0, x, y);
                                m_dlg->OnLButtonDown(kMouseLeftButton, x, y);
                            }});
        m_script.push_back({t + 50, [this, at] {
                                const auto [x, y] = at(m_limit - 5);
                                m_dlg->OnMouseMove(kMouseLeftButton, x, y);
                                m_dlg->OnLButtonUp(0, x, y);
                            }});
        return t + 50;
    }
    // Closes the dialog as the Close button or the window's close box does.
    std::uint64_t Close(std::uint64_t t) {
        m_script.push_back({t, [this] { m_dlg->OnClose(); }});
        return t;
    }
    // The window asks for a repaint, which runs the zone search as a tick does.
    std::uint64_t Paint(std::uint64_t t) {
        m_script.push_back({t, [this] { m_dlg->OnPaint(); }});
        return t;
    }
    // Runs fn when virtual time reaches t (between handlers).
    void At(std::uint64_t t, std::function<void()> fn) { m_script.push_back({t, std::move(fn)}); }

    // Runs until the dialog has closed; false when virtual time got stuck.
    bool Run() {
        std::stable_sort(m_script.begin(), m_script.end(),
                         [](const Step& a, const Step& b) { return a.t < b.t; });
        return m_loop.Run() == VirtualLoop::End::Stopped;
    }

    CZentraGearShiftDlg& Dialog() { return *m_dlg; }
    TableControls& Table() { return m_controls; }
    bool Attached() const { return m_host.Attached(m_path); }

    std::vector<Received> received;
    std::vector<Line> lines;
    // Whether the input and output rings held nothing when each product-ID
    // read reached the shifter (a new link's first report).
    std::vector<bool> ringsEmptyAtProductIdRead;

private:
    void OnReceived(const sim::ReceivedReport& r) {
        received.push_back({m_loop.Now(), r.bytes});
        if (Is(r.bytes, Command::ProductIdRead)) {
            // Sent from the pump before it reads: the input ring is as the
            // link's opening left it, and the output ring holds only this
            // report (its slot is given back after the write).
            ringsEmptyAtProductIdRead.push_back(m_dlg->Link().Input().Empty() &&
                                                m_dlg->Link().Output().Count() == 1);
        }
    }

    // The dialog's messages, one at a time: a device change waiting for the
    // thread to be free goes first, then the script's next step when due.
    VirtualLoop::Work Work() {
        if (m_dlg->Closed()) return VirtualLoop::Work::Stop;
        if (m_changePending) {
            m_changePending = false;
            m_dlg->OnDeviceChange();
            return VirtualLoop::Work::Handled;
        }
        if (m_nextScript < m_script.size() && m_script[m_nextScript].t <= m_loop.Now()) {
            m_script[m_nextScript++].action();
            return VirtualLoop::Work::Handled;
        }
        return VirtualLoop::Work::Idle;
    }

    ManualClock m_clock;
    ManualTimers m_timers;
    TableControls m_controls;
    RecordingDiagnostics m_diag;
    MemoryWindow m_window;
    VirtualLoop m_loop;
    NullTextRenderer m_text;
    sim::SimulatedHidHost m_host;
    std::shared_ptr<sim::SimulatedShifter> m_shifter;
    std::string m_path;
    std::unique_ptr<CZentraGearShiftDlg> m_dlg;  // last: goes before the device

    std::vector<Step> m_script;
    std::size_t m_nextScript = 0;
    bool m_changePending = false;
    int m_limit = 0;
};

// The session every run follows: plug in, calibrate H8 by working the lever
// through the gates, skip the test, drag a boundary, Apply. The close is
// left to the caller.
struct Session {
    std::uint64_t plug = 0;
    std::uint64_t apply = 0;
    std::uint64_t end = 0;  // when the session would close the dialog
};

constexpr std::uint64_t kPlugAt = 200;
// With the lever held at R the intensity is brought to its level before
// the gates are worked.
constexpr std::uint64_t kSettleMs = 15000;

Session Script(Bench& b, bool full) {
    Session s;
    s.plug = b.Plug(kPlugAt);
    std::uint64_t t = s.plug + 2500;
    if (full) {
        t = b.Lever(t, "R", 400);
        t += kSettleMs;
        for (int round = 0; round < 3; ++round) {
            for (const char* gate : {"1", "2", "3", "4", "5", "6", "7", "R"}) {
                t = b.Lever(t, gate, 300);
            }
        }
        t = b.Lever(t, "N", 300) + 4000;
        // The test is skipped; a boundary is moved on the map; Apply.
        b.Click(t, res::id::kReTest);
        t = b.DragLimit(t + 300) + 300;
        s.apply = b.Click(t, res::id::kApply);
        t += 1500;
    }
    s.end = t;
    return s;
}

struct Baseline {
    Session session;
    std::uint64_t linkOpen = 0;   // the product-ID read reached the shifter
    std::uint64_t linkStart = 0;  // the link start's first query did
    std::uint64_t store = 0;      // the H8 calibration's commit did
    std::uint64_t applied = 0;    // Apply's commit did
};

// The whole session without a pull: where its parts fall in time.
Baseline RunBaseline() {
    Bench b;
    Baseline base;
    base.session = Script(b, true);
    b.Close(base.session.end);
    EXPECT_TRUE(b.Run());
    for (const auto& r : b.received) {
        if (!base.linkOpen && Is(r.bytes, Command::ProductIdRead)) base.linkOpen = r.t;
        if (!base.linkStart && Is(r.bytes, Command::H8GainRead)) base.linkStart = r.t;
        if (Is(r.bytes, Command::Commit)) {
            if (!base.store && r.t < base.session.apply) base.store = r.t;
            if (!base.applied && r.t >= base.session.apply) base.applied = r.t;
        }
    }
    // It went through every part.
    EXPECT_GT(base.linkOpen, base.session.plug);
    EXPECT_GT(base.linkStart, base.linkOpen);
    EXPECT_GT(base.store, base.linkStart);
    EXPECT_GT(base.session.apply, base.store);
    EXPECT_GE(base.applied, base.session.apply);
    EXPECT_LE(base.applied, base.session.apply + 300);
    return base;
}

// Pulled for a second: long enough for the link to have closed and the
// detection after a device change to have given up on it.
constexpr std::uint64_t kOutFor = 1000;
// After the plug: detection (500 ms), link start (1 s) and its replies.
constexpr std::uint64_t kRelinkFor = 3000;

// One run with the shifter pulled at `pull`. The dialog closes when the
// session ends, or once the new link has started when that is later; a pull
// in the close sequence (closing) keeps the session's close.
// With the lever at rest after a replug: the gain settles about two seconds
// after the plug, and a store of one sample would come three seconds later.
constexpr std::uint64_t kHandsOffFor = 8000;
constexpr int kWindowFitCandidates = 8192;

void CheckRun(std::uint64_t pull, bool full, bool closing, bool handsOff = false) {
    SCOPED_TRACE("pulled at t=" + std::to_string(pull) + " ms");
    // At rest after a replug, the fit runs as large as the window's: a
    // search that finds zones fast is what would take them from a trace
    // that is not this link's.
    Bench b(handsOff ? kWindowFitCandidates : Bench::kFitCandidates);
    const Session s = Script(b, full);
    const std::uint64_t replug = pull + kOutFor;
    b.Unplug(pull);
    b.Plug(replug);
    std::uint64_t closeAt = closing ? s.end : std::max(s.end, replug + kRelinkFor);
    if (handsOff) {
        closeAt = replug + kHandsOffFor;
        for (std::uint64_t t = replug + 100; t < closeAt; t += 100) b.Paint(t);
    }
    b.Close(closeAt);
    const bool closedBeforeReplug = closeAt < replug;

    // While it is out, the dialog shows no link: every control disabled.
    bool checkedOut = false;
    b.At(replug - 1, [&] {
        checkedOut = true;
        EXPECT_FALSE(b.Dialog().LinkOpen());
        for (const auto& c : res::kControls) {
            if (c.id >= 0 && c.id <= 9999) {
                EXPECT_FALSE(b.Table().IsEnabled(c.id)) << "control " << c.id;
            }
        }
    });

    ASSERT_TRUE(b.Run()) << "virtual time stopped advancing";
    EXPECT_TRUE(checkedOut || closedBeforeReplug);
    EXPECT_TRUE(b.Dialog().Closed());
    if (closedBeforeReplug) {
        // Closed with the shifter out: the controls are disabled all the same.
        for (const auto& c : res::kControls) {
            if (c.id >= 0 && c.id <= 9999) {
                EXPECT_FALSE(b.Table().IsEnabled(c.id)) << "control " << c.id;
            }
        }
    }

    // Nothing reached the shifter while it was out.
    for (const auto& r : b.received) {
        EXPECT_FALSE(r.t >= pull && r.t < replug) << "a report at t=" << r.t;
    }
    // Every link began with the product-ID read on empty rings.
    for (bool empty : b.ringsEmptyAtProductIdRead) EXPECT_TRUE(empty);
    if (closedBeforeReplug) return;

    // The lever never works the gates after the replug: nothing of the old
    // link's lever work may be stored on the new one.
    for (const auto& r : b.received) {
        if (r.t < replug) continue;
        EXPECT_FALSE(Is(r.bytes, Command::Commit) || (r.bytes.size() > 1 && r.bytes[1] == 3))
            << "stored at t=" << r.t << " ms after the replug at t=" << replug << " ms";
    }

    // The first report after the replug is the new link's product-ID read,
    // at the detection 500 ms after the device change; the link start's
    // queries follow one second later.
    auto after = std::find_if(b.received.begin(), b.received.end(),
                              [&](const Received& r) { return r.t >= replug; });
    ASSERT_NE(after, b.received.end()) << "nothing sent after the replug";
    EXPECT_TRUE(Is(after->bytes, Command::ProductIdRead));
    EXPECT_GE(after->t, replug + 500);
    EXPECT_LE(after->t, replug + 600);
    const std::uint64_t open = after->t;
    ASSERT_NE(after + 1, b.received.end());
    EXPECT_TRUE(Is((after + 1)->bytes, Command::H8GainRead));
    EXPECT_GE((after + 1)->t, open + 1000);
    EXPECT_LE((after + 1)->t, open + 1100);

    // The first register reply the dialog handled on the new link is the
    // reply to its product-ID read: nothing of the old link was delivered.
    auto reply = std::find_if(b.lines.begin(), b.lines.end(), [&](const Line& l) {
        return l.t >= open && l.text.rfind("0x02 ", 0) == 0;
    });
    ASSERT_NE(reply, b.lines.end());
    EXPECT_EQ(reply->text.rfind("0x02 0x00 0x08 0x81", 0), 0u) << reply->text;
    EXPECT_EQ(b.Dialog().Shifter().BootPid(), 0xC17B);

    // The close hands the shifter back: the mode switch off is the last
    // report, sent at the close.
    ASSERT_FALSE(b.received.empty());
    EXPECT_TRUE(Is(b.received.back().bytes, Command::ModeSwitchOff));
    EXPECT_GE(b.received.back().t, closeAt);
}

enum class Part { PlugIn, LinkStart, Store, Apply, Close, AfterSession };

struct PartCase {
    const char* name;
    Part part;
};

// Test names and messages show the part by its name.
void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class UnplugSweep : public ::testing::TestWithParam<PartCase> {};

// Each part is swept at every 10 ms from shortly before it to its end.
TEST_P(UnplugSweep, EveryTenMilliseconds) {
    const Baseline base = RunBaseline();
    if (::testing::Test::HasFailure()) return;
    std::uint64_t from = 0, to = 0;
    bool full = true, closing = false, handsOff = false;
    switch (GetParam().part) {
        case Part::PlugIn:
            // From the plug to the link's opening and its product-ID reply.
            from = base.session.plug;
            to = base.linkOpen + 50;
            full = false;
            break;
        case Part::LinkStart:
            // Its timer, its queries, the intensity set and the capture
            // restart 300 ms later.
            from = base.linkStart - 50;
            to = base.linkStart + 400;
            full = false;
            break;
        case Part::Store:
            // The tick that takes the last sample queues the store.
            from = base.store - 100;
            to = base.store + 100;
            break;
        case Part::Apply:
            // Apply with its two pauses of 100 ms.
            from = base.session.apply - 20;
            to = base.applied + 150;
            break;
        case Part::Close:
            // The live gain restore, 50 ms, the mode switch off, 100 ms.
            from = base.session.end - 20;
            to = base.session.end + 160;
            closing = true;
            break;
        case Part::AfterSession:
            // After the whole session, over two periods of the 40 ms tick:
            // the replug relinks, the lever rests.
            from = base.session.end + 500;
            to = from + 80;
            handsOff = true;
            break;
    }
    int runs = 0;
    for (std::uint64_t t = from; t <= to; t += 10, ++runs) {
        CheckRun(t, full, closing, handsOff);
        if (::testing::Test::HasFailure()) break;  // one failing point tells enough
    }
    RecordProperty("runs", runs);
    std::printf("%s: %d runs, pulled from t=%llu to t=%llu ms\n", GetParam().name, runs,
                static_cast<unsigned long long>(from), static_cast<unsigned long long>(to));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, UnplugSweep,
    ::testing::Values(PartCase{"PlugIn", Part::PlugIn}, PartCase{"LinkStart", Part::LinkStart},
                      PartCase{"Store", Part::Store}, PartCase{"Apply", Part::Apply},
                      PartCase{"Close", Part::Close}, PartCase{"AfterSession", Part::AfterSession}),
    [](const ::testing::TestParamInfo<PartCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::headless
