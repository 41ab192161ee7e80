// Arbitrary input reports and register replies through the dialog's real
// tick, in every step state of both modes and both products.
//
// One dialog lives for the whole fuzzing run (building one draws the step
// pictures, far slower than a tick); before each input every member the
// tick, the step evaluation and the buttons read is put back to a state the
// input chooses, on a control table put back to the template, a fresh clock
// and timer table, so an input replays the same way on its own.
//
// Input: a header, then operations.
//   header[0]   bit 0 alternative product, bit 1 product not yet known,
//               bit 2 sequential mode, bit 3 values taken from the shifter
//               (m_bAdjust), bit 4 no shifter found (m_bDeviceFound clear),
//               bit 5 edited tune values, bit 6 stored gains read,
//               bit 7 an intensity change just now (skip window open)
//   header[1]   bits 0-1 step (none, calibration, test, fine-tune),
//               bits 2-3 serial byte (none, blank, present, none),
//               bits 4-7 calibration samples taken (0..8)
//   header[2]   input slot size 12..64;  header[3] output slot size 12..64
//   header[4..11] stored H8 values (device order); header[12..13] the
//               sequential boundaries; header[14] last gain byte (255: none
//               yet); header[15] test progress (-1..10), bit 7 "-skipseq"
//   then, until the input ends (reports: at most kMaxReports an input;
//   ticks: see kMaxInputMs and kMaxExtraTicks):
//   0x00-0x3F  an input report of 1..64 bytes follows (cut to the slot and
//              to what is left); the reader hands it over zero-padded
//   0x40-0x4F  time passes, 10..160 ms as far as the input's 40 ms of time
//              operations allow, firing every timer due (the tick)
//   0x50-0x7F  a status report in short: buttons low, buttons high, X, Y
//              and gain bytes follow; the further points equal X, Y
//   0x80-0x8F  a button: Adjust, ReTest, Apply, Analog Mode (by low bits)
//   0x90-0x9F  the tick runs now (a further tick)
//   0xA0-0xAF  the pointer over the map: move, press, release, move with
//              the button held (by low bits); two bytes x and y follow
//   0xB0-0xBF  the last report again, 1..255 times (next byte)
//   0xC0-0xCF  link start (timer 5) or capture restart (timer 8) now
//   0xD0-0xDF  the message loop is held up for 250..4000 ms: the clock
//              jumps, then each timer due fires once (as late WM_TIMER
//              messages are merged); reaches the time-outs of the steps
//              without drawing a tick every 40 ms (a further tick)
//   0xE0-0xEF  a fine-tune key (TuneKey by bits 0-2), bit 3 with shift
//   0xF0-0xF7  the shifter is pulled out: the lost-device timer closes the
//              link (with its pauses); detection finds nothing until a plug
//   0xF8-0xFF  the shifter is plugged in (again): detection opens a new link
//              on it, with the header's slot sizes
//
// After a plug in an input, until a report, a click, a key or a pointer
// operation comes, nothing may be written to the shifter's stored values: a
// new link has no lever work of its own yet, and nothing of the old link's
// may be stored on it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/lean_ports.h"
#include "link/calibration_order.h"
#include "link/link_transport.h"
#include "link/shifter_contract.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/memory_window.h"
#include "manual_ports/virtual_loop.h"
#include "platform/text_renderer.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {
namespace {

constexpr std::size_t kHeaderBytes = 16;
constexpr int kTimers[] = {kTimerTick,      kTimerDetect,         kTimerLostDevice,
                           kTimerLinkStart, kTimerCaptureRestart, kTimerGainQuery};
constexpr std::uint32_t kStartTime = 1000000;
constexpr std::size_t kMinSlot = contract::kMinReportLength;
constexpr std::size_t kMaxSlot = 64;
// The dialog at 24 DPI (scale 0.25) and its client area:
// ceil(807 x 0.25) by ceil(471 x 0.25 x 0.985). Every tick draws the map, the
// step boxes and the gate tiles; at a quarter scale there are a sixteenth of
// the window's pixels to copy, by the same code. The pointer still reaches
// every line: a client pixel is four panel units, a line is in reach within
// ten.
constexpr unsigned kDpi = 24;
constexpr int kClientWidth = 202;
constexpr int kClientHeight = 116;
// Reports one input may put into the input ring. A report can cost a clear of
// the 256 KiB map (while a gain change settles) or a redraw of the step
// tiles, both slow under the sanitizers. 32 still carry all eight gates and
// the rest position a few times over. The budget is below the ring's room,
// so the ring, empty at the start of every input, never fills.
constexpr int kMaxReports = 32;
// Each tick draws the whole window, which costs most of an execution; an
// input has at most four: the tick that 40 ms of time operations reach, two
// further ticks (tick and stall operations) and the closing tick. The step
// state, the samples taken and the test progress come from the header, and
// a stall reaches the time-outs of the steps, so every state stays a few
// ticks away.
constexpr std::uint64_t kMaxInputMs = 40;
constexpr int kMaxExtraTicks = 2;

class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> data) : m_data(data) {}
    bool Empty() const { return m_pos >= m_data.size(); }
    std::uint8_t Next() { return Empty() ? 0 : m_data[m_pos++]; }
    std::span<const std::uint8_t> Take(std::size_t n) {
        n = std::min(n, m_data.size() - m_pos);
        auto s = m_data.subspan(m_pos, n);
        m_pos += n;
        return s;
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

// The shifter as the host lists and opens it; its reports move through the
// harness, which is reader and writer.
class FuzzDevice final : public HidDevice {
public:
    FuzzDevice(std::size_t in, std::size_t out) : m_in(in), m_out(out) {}
    std::size_t InputReportLength() const override { return m_in; }
    std::size_t OutputReportLength() const override { return m_out; }
    HidIo Read(std::span<std::uint8_t>, int) override { return {HidStatus::Timeout, 0}; }
    HidIo Write(std::span<const std::uint8_t> report) override {
        return {HidStatus::Ok, report.size()};
    }

private:
    std::size_t m_in, m_out;
};

class FuzzHost final : public HidHost {
public:
    bool attached = false;
    std::size_t inLength = kMinSlot, outLength = kMinSlot;

    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override {
        if (!attached) return {};
        return {HidDeviceInfo{"fuzz", contract::kVendorId, contract::kProductId}};
    }
    HidOpenResult Open(const std::string&) override {
        HidOpenResult r;
        if (attached) r.device = std::make_unique<FuzzDevice>(inLength, outLength);
        return r;
    }
};

// No threads: the harness moves the reports.
class NoTransport final : public LinkTransport {
public:
    void Start(TransferEndpoints) override {}
    void RequestStop() override {}
    void Join() override {}
    std::uint64_t FailedWrites() const override { return 0; }
};

std::unique_ptr<LinkTransport> MakeNoTransport(void*) { return std::make_unique<NoTransport>(); }

class Harness {
public:
    Harness() : m_loop(m_clock, m_timers), m_window(kClientWidth, kClientHeight) {
        DialogOptions options;
        // A fixed, small fit: the fit itself has a fuzzer-free test of its
        // own, and a time box would never end on a clock that stands still.
        options.fitCandidates = 2;
        // Half scale: a quarter of the pixels to draw per tick, same logic.
        options.dpiX = kDpi;
        options.dpiY = kDpi;
        DialogPorts ports{m_clock,  m_timers, m_controls,       m_diag, &m_host,
                          m_window, m_text,   &MakeNoTransport, nullptr};
        m_dlg = std::make_unique<CZentraGearShiftDlg>(ports, options);
        m_dlg->OnInitDialog();
        // The harness is the writer: a sleeping user-interface thread still
        // lets it send.
        m_loop.GetHooks().pump = [this] { Drain(); };
        m_loop.GetHooks().onTimer = [this](int id) { Fire(id); };
    }

    void Run(std::span<const std::uint8_t> data) {
        std::uint8_t header[kHeaderBytes] = {};
        const std::size_t n = std::min(data.size(), kHeaderBytes);
        std::copy_n(data.begin(), n, header);
        Reset(header);
        Bytes ops(data.subspan(n));
        while (!ops.Empty()) Step(ops);
        // Reports still waiting are taken by one more tick, and an input
        // without any tick gets this one. (An input that wants the window
        // drawn after a click or a key asks for it with a tick operation.)
        if (!m_ticked || !D().Link().Input().Empty()) Tick();
    }

private:
    CZentraGearShiftDlg& D() { return *m_dlg; }

    void Reset(const std::uint8_t* h) {
        CZentraGearShiftDlg& d = D();
        for (int id : kTimers) {
            m_timers.KillTimer(id);
        }
        m_timers.DeliverPosted();
        m_timers.ClearLog();
        m_loop.Restart(kStartTime);

        // The controls as the dialog's start-up and an opened link leave them.
        m_controls.Reset();
        m_controls.Show(res::id::kAnalogMode, false);
        m_controls.SetText(res::id::kStepGroup, "Calibration, Test and Fine-tune");
        m_controls.Show(res::id::kCalibrateCount, false);
        m_controls.SetText(res::id::kSerialGroup, "Serial Number");
        m_controls.EnableRange(0, 9999, true);
        m_controls.Enable(res::id::kAnalogMode, false);

        const bool alternative = h[0] & 0x01;
        const bool pidUnknown = h[0] & 0x02;
        const bool sequential = h[0] & 0x04;
        d.SetSkipSeq(h[15] & 0x80);

        // The link: open, no transfer (this harness is reader and writer).
        // Whatever a plug of the last input opened goes first (OpenRingsOnly
        // drops its device and transport).
        m_host.attached = true;
        m_pluggedIn = false;
        m_host.inLength = kMinSlot + h[2] % (kMaxSlot - kMinSlot + 1);
        m_host.outLength = kMinSlot + h[3] % (kMaxSlot - kMinSlot + 1);
        d.Shifter().SetPath("fuzz");
        d.Shifter().SetDevice(std::make_unique<HidDeviceInfo>(
            HidDeviceInfo{"fuzz", contract::kVendorId, contract::kProductId}));
        d.Shifter().SetFound(!(h[0] & 0x10));
        d.Link().OpenRingsOnly(kMinSlot + h[2] % (kMaxSlot - kMinSlot + 1),
                               kMinSlot + h[3] % (kMaxSlot - kMinSlot + 1));
        d.Shifter().SetBootPid(pidUnknown ? 0 : alternative ? 0xC19D : 0xC17B);

        // Shell members.
        d.Lever().SetButtons(sequential ? 0x400 : 0);
        d.Intensity().SetGain(h[14] == 255 ? 9999 : h[14]);
        d.Intensity().SetGainSettleTime(0);
        d.Intensity().SetIntensityTime((h[0] & 0x80) ? kStartTime : kStartTime - 100000);
        d.Intensity().SetSkipWindow(d.Product().skipWindowMs);
        d.Shifter().SetFirmwareVersion(-1);
        d.Lever().SetPosition(0, 0);
        d.Steps().ClearTestLines();
        d.Steps().SetTestProgress(std::clamp(static_cast<int>(h[15] & 0x7F) - 1, -1, 10));
        d.Steps().SetAdjust(h[0] & 0x08);
        d.TuneEditor().Set((h[0] & 0x20) != 0, false, -1);

        for (int i = 0; i < 8; ++i) d.Values().SetCalib(i, h[4 + i]);
        d.Values().SetTune(TuneFromDevice(d.Values().Calib()));
        d.Values().SetSeqBound({h[12], h[13]});

        d.Intensity().SetIntensity(d.Product().defaultIntensity);
        d.SeqTravel().SetTravel(9999, -9999, 0);
        d.SeqTravel().SetRest(0, 0, 0);

        d.Gains() = StoredGains{};
        if (h[0] & 0x40) {
            d.Gains().Take(false, 9);
            d.Gains().Take(true, 9);
        }
        d.Shifter().SetLinkProblem({});

        // Display and zones. A map nothing has marked since the last clear
        // is already clear, and its bitmap needs no rebuild.
        if (d.Trace().Changes() != m_clearedChanges) {
            d.Trace().Clear();
            m_clearedChanges = d.Trace().Changes();
        }
        d.ForgetShownState(0xFFFF);
        d.Sampler().Set(std::min(h[1] >> 4, 8), 0, 0);
        d.Zones().Set({}, {});
        d.Zones().SetDrawState(1);

        // The step state word: the chosen step of the mode the shifter is in.
        static constexpr std::uint8_t kSeqSteps[] = {STEP_NONE, STEP_SEQ_CALIBRATION, STEP_SEQ_TEST,
                                                     STEP_SEQ_FINE_TUNE};
        static constexpr std::uint8_t kH8Steps[] = {STEP_NONE, STEP_H8_CALIBRATION, STEP_H8_TEST,
                                                    STEP_H8_FINE_TUNE};
        static constexpr std::uint8_t kSerial[] = {SERIAL_STATE_NONE, SERIAL_STATE_BLANK,
                                                   SERIAL_STATE_PRESENT, SERIAL_STATE_NONE};
        const int step = h[1] & 0x03;
        d.Steps().SetWord(kSerial[(h[1] >> 2) & 0x03]);
        if (sequential) {
            d.Steps().SetWord(d.Steps().Word() | static_cast<std::uint32_t>(kSeqSteps[step]) << 8);
        } else {
            d.Steps().SetWord(d.Steps().Word() | static_cast<std::uint32_t>(kH8Steps[step]) << 16);
        }

        m_lastReport.assign(1, 0);
        m_runMs = 0;
        m_extraTicks = 0;
        m_reports = 0;
        m_ticked = false;
        m_timers.SetTimer(kTimerTick, 40);
    }

    void Step(Bytes& ops) {
        const std::uint8_t op = ops.Next();
        // Reports, clicks, keys and the pointer are new work on the link.
        if (op < 0x40 || (op >= 0x50 && op < 0x90) || (op >= 0xA0 && op < 0xC0) ||
            (op >= 0xE0 && op < 0xF0)) {
            m_pluggedIn = false;
        }
        if (op < 0x40) {
            auto bytes = ops.Take(static_cast<std::size_t>(op) + 1);
            m_lastReport.assign(bytes.begin(), bytes.end());
            Feed(1);
        } else if (op < 0x50) {
            const auto ms = std::min<std::uint64_t>((op - 0x40 + 1) * 10u, kMaxInputMs - m_runMs);
            if (ms > 0) {
                m_runMs += ms;
                m_loop.RunFor(static_cast<std::uint32_t>(ms));
            }
        } else if (op < 0x80) {
            const std::uint8_t lo = ops.Next(), hi = ops.Next(), x = ops.Next(), y = ops.Next();
            m_lastReport = {contract::kStatusReportId, lo, hi, x, y, x, y, x, y, x, y, ops.Next()};
            Feed(1);
        } else if (op < 0x90) {
            static constexpr int kButtons[] = {res::id::kAdjust, res::id::kReTest, res::id::kApply,
                                               res::id::kAnalogMode};
            const int id = kButtons[op & 0x03];
            // As a click: only a visible, enabled control hears it.
            if (m_controls.IsVisible(id) && m_controls.IsEnabled(id)) {
                if (id == res::id::kAnalogMode) m_controls.SetCheck(id, !m_controls.GetCheck(id));
                D().OnButtonClicked(id);
            }
        } else if (op < 0xA0) {
            if (TakeExtraTick()) Tick();
        } else if (op < 0xB0) {
            const int x = ops.Next() * kClientWidth / 256;
            const int y = ops.Next() * kClientHeight / 256;
            switch (op & 0x03) {
                case 0:
                    D().OnMouseMove(0, x, y);
                    break;
                case 1:
                    D().OnLButtonDown(kMouseLeftButton, x, y);
                    break;
                case 2:
                    D().OnLButtonUp(0, x, y);
                    break;
                default:
                    D().OnMouseMove(kMouseLeftButton, x, y);
                    break;
            }
        } else if (op < 0xC0) {
            Feed(std::max<int>(1, ops.Next()));
        } else if (op < 0xD0) {
            if (op & 0x01) {
                D().OnTimer(kTimerCaptureRestart);
            } else {
                D().OnTimer(kTimerLinkStart);
            }
        } else if (op < 0xE0) {
            if (TakeExtraTick()) Stall((op - 0xD0 + 1) * 250u);
        } else if (op < 0xF0) {
            D().OnTuneKey(static_cast<TuneKey>(op & 0x07), (op & 0x08) != 0);
        } else if (op < 0xF8) {
            if (D().LinkOpen()) {
                m_host.attached = false;
                Fire(kTimerLostDevice);
            }
        } else if (!D().LinkOpen()) {
            m_host.attached = true;
            Fire(kTimerDetect);
            // A link is a new one only when detection opened it.
            m_pluggedIn = D().LinkOpen();
        }
        Drain();
    }

    void Stall(std::uint32_t ms) {
        m_loop.SleepFor(ms);
        m_timers.DeliverPosted();
        std::vector<int> due;
        for (int id : kTimers) {
            if (auto t = m_timers.Due(id); t && *t <= m_loop.Now()) due.push_back(id);
        }
        for (int id : due) {
            if (!m_timers.Running(id)) continue;  // killed by an earlier handler
            m_timers.Rearm(id);
            Fire(id);
        }
    }

    bool TakeExtraTick() { return m_extraTicks++ < kMaxExtraTicks; }

    // Puts the last report into the input ring count times, as the reader
    // would: the slot zero-filled, then the bytes read. Past this input's
    // budget of reports the rest is not read; the budget is below the ring's
    // room, so the ring, empty at the start, never fills.
    void Feed(int count) {
        InputRing& ring = D().Link().Input();
        for (int i = 0; i < count && m_reports < kMaxReports; ++i, ++m_reports) {
            auto slot = ring.ProducerSlot();
            std::fill(slot.begin(), slot.end(), 0);
            std::copy_n(m_lastReport.begin(), std::min(m_lastReport.size(), slot.size()),
                        slot.begin());
            ring.AdvanceWrite();
        }
    }

    // The writer: every queued output report leaves, and must be a whole
    // output report of the link with id 1.
    void Drain() {
        OutputRing& ring = D().Link().Output();
        while (!ring.Empty()) {
            auto slot = ring.ConsumerSlot();
            if (slot.size() != D().Link().OutputReportLength() ||
                slot[0] != contract::kOutputReportId) {
                std::abort();
            }
            // A register write or the commit on a new link nobody worked.
            if (m_pluggedIn &&
                (slot[1] == contract::cls::kRegisterWrite || slot[1] == contract::cls::kCommit)) {
                std::abort();
            }
            ring.AdvanceRead();
        }
    }

    void Tick() {
        m_timers.Rearm(kTimerTick);
        Fire(kTimerTick);
    }

    void Fire(int id) {
        D().OnTimer(id);
        Drain();
        if (id == kTimerTick) m_ticked = true;
    }

    ManualClock m_clock;
    ManualTimers m_timers;
    VirtualLoop m_loop;
    LeanControls m_controls;
    FuzzHost m_host;
    // A plug of this input opened the link, and no report, click, key or
    // pointer operation came since.
    bool m_pluggedIn = false;
    DroppedDiagnostics m_diag;
    MemoryWindow m_window;
    NullTextRenderer m_text;
    std::uint64_t m_runMs = 0;  // virtual time of this input's time operations
    int m_extraTicks = 0;       // tick and stall operations of this input
    int m_reports = 0;          // reports of this input put into the ring
    bool m_ticked = false;      // a tick ran in this input
    // The map's change count right after the last clear by Reset.
    std::uint64_t m_clearedChanges = ~std::uint64_t{0};
    std::vector<std::uint8_t> m_lastReport;
    std::unique_ptr<CZentraGearShiftDlg> m_dlg;
};

}  // namespace
}  // namespace korvex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korvex::Harness harness;
    harness.Run(std::span(data, size));
    return 0;
}
