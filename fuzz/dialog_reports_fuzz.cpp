// Arbitrary input reports and register replies through the dialog's real
// tick, in every step of both modes and both products.
//
// Each input gets a new dialog on fresh ports (a control table from the
// template, a clock and a timer table started over), so it replays the same
// way on its own. The header's state is reached as a user and the shifter
// would reach it: the shifter is plugged in and detected, answers the link's
// reads, reports its mode, and the Skip buttons lead to the chosen step.
//
// Input: a header, then operations.
//   header[0]   bit 0 alternative product, bit 1 no product-ID reply,
//               bit 2 sequential mode, bit 4 no shifter listed (detection
//               finds none), bit 6 the stored gains answered, bit 7 the
//               start's status reports come without waiting out the skip
//               window of an intensity change
//   header[1]   bits 0-1 step: 0 and 1 calibration (where a link starts),
//               2 test (Adjust's Skip takes the stored calibration), 3
//               fine-tune (then ReTest's Skip passes the test);
//               bits 2-3 serial reply (none, blank, a serial, none)
//   header[2]   input report length 12..64; header[3] output length 12..64
//   header[4..11] stored H8 values (device order) the Skip read answers;
//               header[12..13] the stored sequential boundaries;
//               header[14] gain byte of the first status report (255: 9);
//               header[15] bit 7 "-skipseq"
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
constexpr std::uint32_t kTickMs = 40;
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

// No threads: the harness is reader and writer on the rings the link hands
// its transport.
class HarnessTransport final : public LinkTransport {
public:
    explicit HarnessTransport(TransferEndpoints* endpoints) : m_endpoints(endpoints) {}
    ~HarnessTransport() override { *m_endpoints = {}; }
    void Start(TransferEndpoints endpoints) override { *m_endpoints = std::move(endpoints); }
    void RequestStop() override {}
    void Join() override { *m_endpoints = {}; }
    std::uint64_t FailedWrites() const override { return 0; }

private:
    TransferEndpoints* m_endpoints;
};

std::unique_ptr<LinkTransport> MakeHarnessTransport(void* endpoints) {
    return std::make_unique<HarnessTransport>(static_cast<TransferEndpoints*>(endpoints));
}

// A register reply as the shifter sends it: id 2, the code, the qualifier,
// the data from byte 4 on.
std::vector<std::uint8_t> ReplyReport(std::uint8_t code, std::uint8_t qualifier,
                                      std::initializer_list<std::uint8_t> data) {
    std::vector<std::uint8_t> r(contract::kMinReportLength, 0);
    r[0] = contract::kRegisterReplyId;
    r[contract::reply::kCode] = code;
    r[contract::reply::kQualifier] = qualifier;
    std::copy(data.begin(), data.end(), r.begin() + contract::reply::kData);
    return r;
}

class Harness {
public:
    Harness() : m_loop(m_clock, m_timers), m_window(kClientWidth, kClientHeight) {
        // The harness is the writer: a sleeping user-interface thread still
        // lets it send.
        m_loop.GetHooks().pump = [this] { Drain(); };
        m_loop.GetHooks().onTimer = [this](int id) { Fire(id); };
    }

    void Run(std::span<const std::uint8_t> data) {
        std::uint8_t header[kHeaderBytes] = {};
        const std::size_t n = std::min(data.size(), kHeaderBytes);
        std::copy_n(data.begin(), n, header);
        Begin(header);
        Bytes ops(data.subspan(n));
        while (!ops.Empty()) Step(ops);
        // Reports still waiting are taken by one more tick, and an input
        // without any tick gets this one. (An input that wants the window
        // drawn after a click or a key asks for it with a tick operation.)
        if (!m_ticked || (m_rings.input && !m_rings.input->Empty())) Tick();
    }

private:
    CZentraGearShiftDlg& D() { return *m_dlg; }

    // A new dialog on fresh ports, brought to the header's state by what the
    // window and the shifter would do: the shifter plugged in and detected,
    // its replies to the link's reads, a status report in its mode, and the
    // Skip buttons up to the chosen step.
    void Begin(const std::uint8_t* h) {
        m_dlg.reset();
        for (int id : kTimers) m_timers.KillTimer(id);
        m_timers.DeliverPosted();
        m_timers.ClearLog();
        m_loop.Restart(kStartTime);
        m_controls.Reset();
        m_lastReport.assign(1, 0);
        m_runMs = 0;
        m_extraTicks = 0;
        m_reports = 0;
        m_ticked = false;
        m_pluggedIn = false;

        DialogOptions options;
        // A fixed, small fit: the fit itself has a fuzzer-free test of its
        // own, and a time box would never end on a clock that stands still.
        options.fitCandidates = 2;
        options.dpiX = kDpi;
        options.dpiY = kDpi;
        options.skipSeq = (h[15] & 0x80) != 0;
        DialogPorts ports{m_clock, m_timers, m_controls, m_diag,
                          &m_host, m_window, m_text,     &MakeHarnessTransport,
                          &m_rings};
        m_dlg = std::make_unique<CZentraGearShiftDlg>(ports, options);
        m_dlg->OnInitDialog();

        m_host.attached = (h[0] & 0x10) == 0;
        m_host.inLength = kMinSlot + h[2] % (kMaxSlot - kMinSlot + 1);
        m_host.outLength = kMinSlot + h[3] % (kMaxSlot - kMinSlot + 1);
        Fire(kTimerDetect);
        if (!D().LinkOpen()) {
            m_timers.SetTimer(kTimerTick, 40);
            return;
        }

        const bool alternative = h[0] & 0x01;
        const bool sequential = h[0] & 0x04;
        if ((h[0] & 0x02) == 0) {
            const std::uint16_t pid = alternative ? 0xC19D : 0xC17B;
            Put(ReplyReport(
                contract::reply::kProductId, contract::reply::kProductIdQualifier,
                {static_cast<std::uint8_t>(pid & 0xFF), static_cast<std::uint8_t>(pid >> 8)}));
            Tick();
        }
        Fire(kTimerLinkStart);

        // What the link start reads, as the shifter answers.
        Put(ReplyReport(contract::reply::kFirmware, contract::reply::kFirmwareQualifier, {2, 1}));
        static constexpr std::uint32_t kSerial[] = {0, 0xFFFFFFFFu, 117250123u, 0};
        if (const int serial = (h[1] >> 2) & 0x03; serial == 1 || serial == 2) {
            const std::uint32_t v = kSerial[serial];
            Put(ReplyReport(
                contract::reply::kSerial, 0,
                {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                 static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}));
        }
        if (h[0] & 0x40) {
            Put(ReplyReport(D().Product().h8GainReply, 0, {9}));
            Put(ReplyReport(D().Product().seqGainReply, 0, {9}));
        }

        Tick();

        m_waitOutSkip = (h[0] & 0x80) == 0;
        const std::uint8_t gain = h[14] == 255 ? 9 : h[14];
        m_lastReport = {contract::kStatusReportId,
                        0,
                        static_cast<std::uint8_t>(sequential ? 0x04 : 0),
                        128,
                        128,
                        128,
                        128,
                        128,
                        128,
                        128,
                        128,
                        gain};
        StatusAtRest();

        // The step: 1 calibration (where a link starts), 2 test (Skip takes the
        // stored calibration), 3 fine-tune (then Skip passes the test).
        const int step = h[1] & 0x03;
        if (step >= 2) {
            Click(res::id::kAdjust);
            Put(ReplyReport(contract::reply::kH8Calibration, 0,
                            {h[4], h[5], h[6], h[7], h[8], h[9], h[10], h[11]}));
            Put(ReplyReport(contract::reply::kSeqCalibration, 0, {h[12], h[13]}));
            Tick();
            StatusAtRest();
        }
        if (step >= 3) {
            Click(res::id::kReTest);
            StatusAtRest();
        }
        m_ticked = false;
        m_timers.SetTimer(kTimerTick, 40);
    }

    // The lever at rest reports once, after the skip window of the last
    // intensity change (unless the header wants it inside): the tick that
    // takes it draws, and the drawing moves the step.
    void StatusAtRest() {
        if (m_waitOutSkip) m_loop.Advance(D().Product().skipWindowMs + kTickMs);
        Put(m_lastReport);
        Tick();
    }

    // Puts one report into the input ring as the reader would, outside the
    // input's budget.
    void Put(const std::vector<std::uint8_t>& report) {
        auto slot = m_rings.input->ProducerSlot();
        std::fill(slot.begin(), slot.end(), 0);
        std::copy_n(report.begin(), std::min(report.size(), slot.size()), slot.begin());
        m_rings.input->AdvanceWrite();
    }

    // As a click: only a visible, enabled control hears it.
    void Click(int id) {
        if (!m_controls.IsVisible(id) || !m_controls.IsEnabled(id)) return;
        if (id == res::id::kAnalogMode) m_controls.SetCheck(id, !m_controls.GetCheck(id));
        D().OnButtonClicked(id);
        Drain();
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
            Click(kButtons[op & 0x03]);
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
        if (!m_rings.input) return;  // no link: nobody reads
        for (int i = 0; i < count && m_reports < kMaxReports; ++i, ++m_reports) Put(m_lastReport);
    }

    // The writer: every queued output report leaves, and must be a whole
    // output report of the link with id 1.
    void Drain() {
        if (!m_rings.output) return;
        OutputRing& ring = *m_rings.output;
        while (!ring.Empty()) {
            auto slot = ring.ConsumerSlot();
            if (slot.size() != m_host.outLength || slot[0] != contract::kOutputReportId) {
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
    bool m_waitOutSkip = true;  // the start's reports come after the skip windows
    // The rings of the open link, as its transport was given them.
    TransferEndpoints m_rings;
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
