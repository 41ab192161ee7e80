/*
 * Plays a parsed scenario against the real dialog, with a simulated shifter, a manual clock and a
 * memory window around it. SetUp connects these parts, then the virtual loop alternates between
 * timers, device traffic and the actions that have come due. Actions reach the dialog through its
 * own handlers, and AfterHandler logs the step word when it has changed. Everything observed goes
 * to one event log stamped with virtual time, which ends with a summary of the dialog's state. The
 * dialog must be destroyed before the objects it was given, so member order matters.
 */
#include "headless/virtual_run.h"

#include <cmath>
#include <memory>
#include <optional>

#include "headless/event_log.h"
#include "headless/gui_application.h"
#include "headless/snapshot.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/memory_window.h"
#include "manual_ports/pumped_transport.h"
#include "manual_ports/recording_diagnostics.h"
#include "manual_ports/table_controls.h"
#include "manual_ports/virtual_loop.h"
#include "platform/text_escape.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::headless {

ClientSize ClientSizeForScale(double scale) {
    ClientSize size;
    // Rounded to a whole dpi first, and both sizes follow from that dpi. Scale 1.0 gives 96 dpi
    // and 807 x 464 pixels; scale 1.5 gives 144 dpi and 1211 x 696.
    size.dpi = static_cast<unsigned>(std::lround(96.0 * scale));
    // The same arithmetic as the dialog's factors, so the surface fits the
    // panels it draws exactly.
    const double scaleX = static_cast<double>(size.dpi) / 96.0;
    const double scaleY = static_cast<double>(size.dpi) * 0.985 / 96.0;
    size.width = static_cast<int>(std::ceil(807.0 * scaleX));
    size.height = static_cast<int>(std::ceil(471.0 * scaleY));
    return size;
}

namespace {

// Always eight hex digits, so the words line up in the log: 5 becomes 0x00000005. With the prefix
// and terminator that needs 11 of the 16 bytes.
std::string StepWord(std::uint32_t word) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", word);
    return buf;
}

// Serves a single run: Run is called once, and the state of clock, actions and status is not reset
// afterwards. The scenario and the error stream are held by reference and must outlive the object.
class VirtualRun {
public:
    VirtualRun(const Scenario& scenario, const RunOptions& options, std::ostream& events,
               std::ostream& errors)
        : m_scenario(scenario),
          m_options(options),
          m_size(ClientSizeForScale(options.scale)),
          m_log(events),
          m_errors(errors),
          m_window(m_size.width, m_size.height),
          m_loop(m_clock, m_timers),
          m_host(m_clock) {}

    int Run() {
        SetUp();
        // Even a stuck run goes on to write its end record, so the log shows the state in which
        // time stopped.
        if (m_loop.Run() == VirtualLoop::End::Stuck) {
            m_errors << "korvex-tool: virtual time stopped advancing at t=" << m_loop.Now()
                     << " ms (a timer keeps firing at the same instant)\n";
            m_status = 1;
        }
        WriteEnd();
        m_log.Flush();
        return m_status;
    }

private:
    // ---- set-up -------------------------------------------------------------
    void SetUp() {
        // Attached before OnInitDialog is called, so the changes the dialog makes to its controls
        // at start are logged too.
        m_controls.SetObserver([this](int id, const TableControls::State& s) {
            m_log.Write(EventLine(m_loop.Now())
                            .Int("control", id)
                            .Str("text", s.text)
                            .Bool("enabled", s.enabled)
                            .Bool("visible", s.visible)
                            .Bool("checked", s.checked));
        });
        // Debug text goes to the log in every run and to the error stream only with verbose, where
        // it is escaped for the terminal and flushed at once.
        m_diag.SetForward([this](std::string_view text) {
            m_log.Write(EventLine(m_loop.Now()).Str("debug", text));
            if (m_options.verbose) m_errors << PrintableText(text) << std::flush;
        });
        // A renderer passed in the options is borrowed. Otherwise the run makes its own and keeps
        // it in a member, because the dialog's ports refer to it.
        if (!m_options.text) m_ownText = MakeTextRenderer();
        TextRenderer& text = m_options.text ? *m_options.text : *m_ownText;

        m_host.SetVirtualTime(true);
        m_shifter = std::make_shared<sim::SimulatedShifter>(m_scenario.shifter, m_clock);
        m_shifter->SetOnReceived([this](const sim::ReceivedReport& r) {
            m_log.Write(EventLine(m_loop.Now()).Str("out", HexBytes(r.bytes)));
        });
        // Logs both stored sets whenever the device commits, which shows what it kept, as opposed
        // to the reports sent to it under "out".
        m_shifter->SetOnCommit([this](std::uint32_t, const sim::StoredValues& v) {
            m_log.Write(EventLine(m_loop.Now())
                            .Raw("stored", JsonObject()
                                               .Ints("h8", v.h8)
                                               .Ints("sequential", v.sequential)
                                               .Int("h8_gain", v.h8Gain)
                                               .Int("sequential_gain", v.sequentialGain)
                                               .Finish()));
        });
        if (m_options.replay) m_shifter->SetReplay(m_options.replay);
        // The path is kept because the plug and unplug actions name the device by it.
        m_path = m_host.Add(m_shifter);
        // Installed before the dialog is created, hence the null test; a dialog that has closed is
        // not told about device changes any more.
        m_host.SetOnDeviceChange([this] {
            if (m_dlg && !m_dlg->Closed()) {
                m_dlg->OnDeviceChange();
                AfterHandler();
            }
        });

        DialogOptions dialogOptions;
        dialogOptions.dpiX = m_size.dpi;
        dialogOptions.dpiY = m_size.dpi;
        dialogOptions.fitCandidates = m_options.fitCandidates;
        dialogOptions.skipSeq = m_options.skipSeq;
        // Nobody sees the surface between snapshots, and each paints.
        dialogOptions.mapOnPaintOnly = !m_options.drawMapEveryCall;
        HidHost* host = &m_host;
        // Replaces the clock the sink was created with. Loop time is in milliseconds and is
        // multiplied by 1000, so 250 ms is stamped as 250000.
        if (m_options.record) {
            // Virtual time: a recording of a run replays into the same run.
            m_options.record->SetClock([this] { return m_loop.Now() * 1000; });
            // Wraps the simulated host, so what the dialog does with its device passes through the
            // recorder. The plug and unplug actions still go to m_host directly.
            m_recordingHost = std::make_unique<recording::RecordingHost>(
                m_host, m_options.record, &recording::DefaultIdentity);
            host = m_recordingHost.get();
        }
        // The ports refer to members of this object, which are declared before m_dlg and so are
        // still there when the dialog is destroyed.
        DialogPorts ports{m_clock,  m_timers, m_controls,           m_diag, host,
                          m_window, text,     &MakePumpedTransport, nullptr};
        m_dlg = std::make_unique<CZentraGearShiftDlg>(ports, dialogOptions);
        // The dialog is asked for its transport on each call instead of a pointer being kept, so
        // the hook follows whichever transport the link holds at that moment.
        VirtualLoop::Hooks hooks = PumpedLinkHooks(
            m_loop, [this] { return m_dlg ? m_dlg->Link().Transport() : nullptr; },
            [this] { return m_shifter->NextEventTime(); });
        hooks.onTimer = [this](int id) {
            m_dlg->OnTimer(id);
            AfterHandler();
        };
        // Stop ends the loop; Idle means that the next action lies in the future, at the time
        // nextWork reports.
        hooks.work = [this] {
            return RunDueActions() ? VirtualLoop::Work::Stop : VirtualLoop::Work::Idle;
        };
        hooks.nextWork = [this] { return std::optional<std::uint64_t>(m_resumeAt); };
        m_loop.SetHooks(std::move(hooks));
        m_dlg->OnInitDialog();
        AfterHandler();
        // Comes after OnInitDialog because the search depends on which controls the dialog has
        // left visible and enabled.
        m_controls.SetFocus(FirstTabStop());
    }

    // Where the dialog manager puts the focus at start: the first control in
    // tab order that is a tab stop, visible and enabled.
    int FirstTabStop() {
        for (const auto& c : res::kControls) {
            // Entries with a negative id are passed over before their state is looked up. If no
            // control qualifies, the result is -1.
            if (c.id >= 0 && c.tabStop && m_controls.IsVisible(c.id) &&
                m_controls.IsEnabled(c.id)) {
                return c.id;
            }
        }
        return -1;
    }

    // Runs the actions whose time has come. Returns true when the run ends.
    bool RunDueActions() {
        // Actions that take no time leave m_resumeAt alone, so they run one after another at the
        // same instant. With mode, wait 300 and snapshot at t=0, the first two run at once and
        // m_resumeAt becomes 300; the snapshot runs at 300 and the next pass ends the run. A wait
        // at the end is therefore still waited out, and an empty list ends at once.
        while (m_resumeAt <= m_loop.Now()) {
            if (m_ended || m_next >= m_scenario.actions.size()) return true;
            Perform(m_scenario.actions[m_next++]);
            if (m_ended) return true;
        }
        return false;
    }

    // Called after each dialog handler the runner invokes. Several changes within one handler give
    // one line with the final word, and since m_lastSteps starts at 0, nothing is logged until the
    // word differs from 0.
    void AfterHandler() {
        if (!m_dlg) return;
        if (m_dlg->Steps().Word() != m_lastSteps) {
            m_lastSteps = m_dlg->Steps().Word();
            m_log.Write(EventLine(m_loop.Now()).Str("steps", StepWord(m_lastSteps)));
        }
    }

    void Note(const std::string& text) { m_log.Write(EventLine(m_loop.Now()).Str("runner", text)); }

    bool InClientArea(const Action& a) const {
        // The right and bottom edges are exclusive: at width 807 the last column inside is 806.
        return a.px >= 0 && a.py >= 0 && a.px < m_size.width && a.py < m_size.height;
    }

    // ---- actions ----------------------------------------------------------------
    void Perform(const Action& a) {
        using K = Action::Kind;
        // There is no default case, so a new Action::Kind without a case here would be passed over
        // silently.
        switch (a.kind) {
            case K::Wait:
                m_resumeAt = m_loop.Now() + a.ms;
                break;
            case K::LeverGate:
                // The script waits for the lever to arrive.
                m_shifter->MoveLeverToGate(a.gate, a.ms);
                m_resumeAt = m_loop.Now() + a.ms;
                break;
            case K::LeverPoint:
                m_shifter->MoveLeverTo(sim::LeverPoint{a.x, a.y}, a.ms);
                m_resumeAt = m_loop.Now() + a.ms;
                break;
            case K::Mode:
                m_shifter->SetSequentialMode(a.sequential);
                break;
            case K::Plug:
                // The step word is not checked here: the device-change callback from SetUp does
                // that after the dialog has been told.
                m_host.Plug(m_path);
                break;
            case K::Unplug:
                m_host.Unplug(m_path);
                break;
            case K::Click:
                Click(a);
                break;
            case K::MouseMove:
            case K::MouseDown:
            case K::MouseUp:
                Mouse(a);
                break;
            case K::Key: {
                const DialogKey key =
                    a.key == Action::KeyName::Enter ? DialogKey::Enter : DialogKey::Escape;
                // The key goes to the control that has the focus, which is the first tab stop
                // until a click moves it.
                m_dlg->PreTranslateKeyDown(key, m_controls.Focus());
                AfterHandler();
                break;
            }
            case K::Close:
                CloseDialog();
                break;
            case K::Snapshot:
                Snapshot(a.name);
                break;
        }
    }

    void Click(const Action& a) {
        const int id = a.control;
        // A click that cannot land is noted in the log and the run goes on with its status
        // unchanged.
        if (!m_controls.IsVisible(id) || !m_controls.IsEnabled(id)) {
            Note("click " + std::to_string(id) + " ignored: the control is " +
                 (m_controls.IsVisible(id) ? "disabled" : "hidden"));
            return;
        }
        // A button takes the keyboard focus when it is clicked.
        m_controls.SetFocus(id);
        // Handled like the Close action, so the run ends here and later actions are not performed.
        if (id == res::id::kClose) {
            CloseDialog();
            return;
        }
        // An automatic check box flips its own state before it notifies.
        if (id == res::id::kAnalogMode) m_controls.SetCheck(id, !m_controls.GetCheck(id));
        m_dlg->OnButtonClicked(id);
        AfterHandler();
    }

    void Mouse(const Action& a) {
        using K = Action::Kind;
        // The button state is updated before the area test, so a release outside still counts.
        // After a press at 10,10 and a release at -5,10 the dialog hears no release, but its next
        // move arrives without the button flag.
        if (a.kind == K::MouseDown) m_buttonHeld = true;
        if (a.kind == K::MouseUp) m_buttonHeld = false;
        // No mouse capture: the dialog hears the pointer only over its client area.
        if (!InClientArea(a)) {
            Note("mouse at " + std::to_string(a.px) + "," + std::to_string(a.py) +
                 " ignored: outside the client area");
            return;
        }
        // On a release the flag is already cleared and on a press it is already set, as in Windows
        // mouse messages.
        const unsigned flags = m_buttonHeld ? kMouseLeftButton : 0u;
        switch (a.kind) {
            case K::MouseMove:
                m_dlg->OnMouseMove(flags, a.px, a.py);
                break;
            case K::MouseDown:
                m_dlg->OnLButtonDown(flags, a.px, a.py);
                break;
            default:
                m_dlg->OnLButtonUp(flags, a.px, a.py);
                break;
        }
        AfterHandler();
    }

    void CloseDialog() {
        m_dlg->OnClose();
        AfterHandler();
        // Makes RunDueActions stop after this action, whatever is left in the list. The dialog
        // object stays alive, since WriteEnd still reads it.
        m_ended = true;
    }

    void Snapshot(const std::string& name) {
        // Without a snapshot folder the paint is skipped as well, not just the file.
        if (m_options.snapshotsDir.empty()) return;
        // The surface holds only what was last drawn, so the dialog paints its present state
        // before the pixels are saved.
        m_dlg->OnPaint();
        AfterHandler();
        std::string error;
        const std::string path = m_options.snapshotsDir + "/" + name + ".png";
        // A picture that cannot be written does not stop the run, but the final status becomes 1.
        if (!WritePng(m_window.ClientSurface(), path, error)) {
            m_errors << PrintableText("korvex-tool: snapshot " + path + " not written: " + error)
                     << "\n";
            m_status = 1;
        }
    }

    void WriteEnd() {
        // Reads the dialog after the loop has ended, so these are the values the whole scenario
        // left behind.
        const CZentraGearShiftDlg& d = *m_dlg;
        char pid[16];
        std::snprintf(pid, sizeof pid, "0x%04X", d.Shifter().BootPid());
        m_log.Write(EventLine(m_loop.Now())
                        .Raw("end", JsonObject()
                                        .Str("m_dwStepStates", StepWord(d.Steps().Word()))
                                        .Ints("m_nCalib", d.Values().Calib())
                                        .Ints("m_nTune", d.Values().Tune())
                                        .Ints("m_nSeqBound", d.Values().SeqBound())
                                        .Int("m_nCalibSamples", d.Sampler().Samples())
                                        .Int("m_nTestProgress", d.Steps().TestProgress())
                                        .Ints("m_nTestLine", d.Steps().TestLines())
                                        .Int("m_nIntensity", d.Intensity().Intensity())
                                        .Int("m_gain", d.Intensity().Gain())
                                        .Str("m_wBootPID", pid)
                                        .Int("m_nFirmwareVersion", d.Shifter().FirmwareVersion())
                                        .Finish()));
    }

    const Scenario& m_scenario;
    RunOptions m_options;
    ClientSize m_size;
    EventLog m_log;
    std::ostream& m_errors;

    // Clock and timers stand before the loop and the host, whose constructors take them: members
    // are initialised in the order of declaration.
    ManualClock m_clock;
    ManualTimers m_timers;
    TableControls m_controls;
    RecordingDiagnostics m_diag;
    MemoryWindow m_window;
    VirtualLoop m_loop;
    std::unique_ptr<TextRenderer> m_ownText;
    sim::SimulatedHidHost m_host;
    std::unique_ptr<recording::RecordingHost> m_recordingHost;  // outlives the dialog
    std::shared_ptr<sim::SimulatedShifter> m_shifter;
    std::string m_path;
    // Last: the dialog goes first, while the device it holds still exists.
    std::unique_ptr<CZentraGearShiftDlg> m_dlg;

    // Virtual time at which the next action may run; 0 lets the first one run as soon as the loop
    // starts.
    std::uint64_t m_resumeAt = 0;
    std::size_t m_next = 0;
    std::uint32_t m_lastSteps = 0;
    bool m_buttonHeld = false;
    bool m_ended = false;
    // Set to 1 by a stuck loop or a failed snapshot and never set back, so a later success does
    // not hide an earlier failure.
    int m_status = 0;
};

}  // namespace

// The run lives on the stack, so the dialog, device and window are gone when this returns; what
// remains is the output and the status.
int RunScenario(const Scenario& scenario, const RunOptions& options, std::ostream& events,
                std::ostream& errors) {
    VirtualRun run(scenario, options, events, errors);
    return run.Run();
}

}  // namespace korvex::headless
