#pragma once
// The main dialog object: the owner of the ports, the timers, the shifter
// link, the stored gains, the backups, the trace map and the drawing, and of
// one Calibrator (calibration/calibrator.h) that decides the calibration. It
// implements the handlers the window (or a headless runner) calls: each
// decodes its event once, hands it to the calibrator and carries out the
// effects it returns (shell/apply_effects.cpp), in order. It talks to the
// platform only through the ports in platform/, so it builds and runs
// without any toolkit.
//
// All its member functions are defined in shell/: the handlers and the tick
// (dialog_lifecycle, tick, input_reports, buttons, fine_tune_input, steps),
// the link's side (detect_device, queue_command, command_groups, intensity,
// close_link), the backups and kept lines (window_backups, kept_lines), what
// games see (game_view_tick) and the display call (refresh_display,
// step_boxes, zone_fitting). The members are private.

#include <array>
#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calibration/calibration_pass.h"
#include "calibration/calibration_source.h"
#include "calibration/calibration_values.h"
#include "calibration/calibrator.h"
#include "calibration/fine_tune_editor.h"
#include "calibration/h8_sampler.h"
#include "calibration/intensity_state.h"
#include "calibration/lever_state.h"
#include "calibration/push_count.h"
#include "calibration/sequential_travel.h"
#include "calibration/step_state.h"
#include "calibration/step_word.h"
#include "display/display_resources.h"
#include "display/panel.h"
#include "display/panel_view.h"
#include "display/trace_map.h"
#include "link/calibration_backups.h"
#include "link/commands.h"
#include "link/link_transport.h"
#include "link/output_queue.h"
#include "link/register_reply.h"
#include "link/report_ring.h"
#include "link/shifter_link.h"
#include "link/shifter_record.h"
#include "link/stored_gains.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/diagnostics.h"
#include "platform/game_view.h"
#include "platform/hid_host.h"
#include "platform/pixel_surface.h"
#include "platform/printf_format.h"
#include "platform/text_renderer.h"
#include "platform/timers.h"
#include "platform/window.h"
#include "shell/game_view_state.h"
#include "shell/kept_lines.h"
#include "shell/linked_shifter.h"
#include "zones/gear_zone.h"
#include "zones/zone_fit.h"

namespace korvex {

// Timer ids of the dialog.
constexpr int kTimerTick = 1;
constexpr int kTimerDetect = 2;
constexpr int kTimerLostDevice = 3;
constexpr int kTimerLinkStart = 5;
constexpr int kTimerCaptureRestart = 8;
// Asks again for a stored gain whose reply is awaited but has not come.
constexpr int kTimerGainQuery = 9;

// Keys the keyboard filter looks at.
enum class DialogKey { Escape, Enter, Other };

// Bit 0 of the mouse flags: left button held.
constexpr unsigned kMouseLeftButton = 0x0001;

// Everything the dialog needs from its surroundings.
struct DialogPorts {
    Clock& clock;
    TimerHost& timers;
    Controls& controls;
    Diagnostics& diag;
    HidHost* hid;  // may be null: then no shifter is ever found
    WindowPort& window;
    TextRenderer& text;
    // Makes the transport of each new link (threads, or a virtual-time pump).
    std::unique_ptr<LinkTransport> (*makeTransport)(void* context);
    void* transportContext;
};

struct DialogOptions {
    bool skipSeq = false;  // "-skipseq" on the command line
    unsigned dpiX = 96;    // effective DPI of the screen at (0,0)
    unsigned dpiY = 96;
    // Seeding candidates per FitGearZones call; 0 = time box of 40 ms on the
    // clock (desktop). Headless runs fix a count so runs are reproducible.
    int fitCandidates = 0;
    // The map drawn by a paint only, not by every display call: for a
    // surface nobody looks at between paints (a headless run, whose
    // snapshots paint). The rest of each call, the fit included, is the same.
    bool mapOnPaintOnly = false;
};

class CZentraGearShiftDlg final : private CalibratorHost {
public:
    CZentraGearShiftDlg(const DialogPorts& ports, const DialogOptions& options);
    ~CZentraGearShiftDlg();
    CZentraGearShiftDlg(const CZentraGearShiftDlg&) = delete;
    CZentraGearShiftDlg& operator=(const CZentraGearShiftDlg&) = delete;

    // ---- shell: window handlers -------------------------------------------
    bool OnInitDialog();
    // Paint handler: RefreshDisplay(true, ...) then DrawStepTiles.
    void OnPaint();
    // Returns true when the key is swallowed (Escape, Enter).
    bool PreTranslateKeyDown(DialogKey key, int focusedControlId);
    void OnDeviceChange();
    // WM_CLOSE: shuts the link, frees the buffers. Returns once; the caller
    // ends the dialog afterwards.
    void OnClose();
    bool Closed() const { return m_bClosed; }
    void OnReadRegisters() {}
    // BN_CLICKED of a button by id (the Close button excepted: the window
    // closes itself). Returns false for ids without a click handler.
    bool OnButtonClicked(int id);
    void OnTimer(int id);

    // ---- shell: tick and reports ------------------------------------------
    void Tick();
    // Returns false when the report fell into the skip window.
    bool HandleStatusReport(const std::uint8_t* report);
    void HandleRegisterReply(const std::uint8_t* report);
    void LinkStart();
    void CaptureRestart();
    void ResetTestProgress();  // m_nTestProgress -1, all test lines 0
    // A calibration run begins (link start, a mode change, Adjust, a capture
    // restart): the zones go, and the zone search sees only lever positions
    // marked from now on.
    void BeginCalibrationRun();

    // ---- shell: steps and buttons -----------------------------------------
    void SetStepSeq(std::uint8_t v);
    void SetStepH8(std::uint8_t v);
    void UpdateSerialByte(std::uint32_t serial);
    // DrawStepTiles when the window does not show this step word's pictures
    // already (as drawn from here last).
    void ShowStepTiles();
    // The same for a given step word and buttons word.
    void ShowStepTiles(std::uint32_t word, int buttons);
    // The step pictures may have been drawn without ShowStepTiles knowing.
    void ForgetStepTiles();
    std::uint8_t SerialByte() const { return m_calibrator.Steps().SerialByte(); }
    std::uint8_t SeqStep() const { return m_calibrator.Steps().SeqStep(); }
    std::uint8_t H8Step() const { return m_calibrator.Steps().H8Step(); }
    bool SequentialMode() const { return m_calibrator.Lever().SequentialMode(); }
    const ProductFacts& Product() const { return m_shifter.Product(); }
    bool LinkOpen() const { return m_shifter.Device() != nullptr; }
    void OnAdjust();
    void OnReTest();
    void OnApply();
    void OnAnalogMode();

    // ---- the calibrator's lever rules, one position at a time --------------
    void AutoIntensity(int x, int y);
    void SequentialCapture(int x, int y);

    // ---- the link's side (detect_device, queue_command, command_groups) ----
    void DetectDevice();
    // Returns true to continue the enumeration.
    bool EnumDevicesCallback(const HidDeviceInfo& device);
    void CloseLink();
    // Fills the slot at the output write index and advances it. Runs on the
    // user-interface thread only.
    void QueueOutputReport(std::uint8_t reportClass, std::initializer_list<std::uint8_t> operands);
    void QueueOutputReport(std::uint8_t reportClass, std::span<const std::uint8_t> operands);
    // Queues one row of the command catalogue (link/commands.h), built for
    // this link's product with the row's variable values in catalogue order.
    void QueueCommand(Command row, std::initializer_list<int> values = {});
    void QueryGainRegisters();
    void QuerySerialNumber();
    void LoadStoredCalibration();
    void SetAnalogMode(bool checked);
    void StoreH8Calibration();
    void StoreSequentialCalibration();
    void ApplyH8FineTune();
    void ApplySequentialFineTune();
    void UpdateGainLabel(int code);
    void SetIntensity(int value);
    // The timer of a stored-gain read still unanswered: reads again what is
    // still awaited.
    void GainQueryRetry();
    void ArmGainQuery();
    // Sends what waited for a stored gain that has now been read.
    void StoredGainArrived();
    // The stored gain of the given mode as this link read it, if it did.
    bool StoredGainKnown(bool sequential) const;
    std::uint8_t StoredGain(bool sequential) const;
    // Called by the reader when the device is gone (any thread).
    void SignalDeviceLost();
    // The diagnostic line of a report that could not be queued.
    void NoteQueued(std::uint8_t reportClass, std::size_t operandCount, QueueResult result);

    // ---- shell: backups before the shifter's stored values are written -----
    // Without backups (headless runs, most tests) nothing is kept and no
    // more is read than the dialog reads for itself.
    void SetBackups(CalibrationBackups* backups) { m_backups = backups; }

    // ---- shell: what games see (shell/game_view_tick.cpp) -------------------
    // Without a source (headless runs, most tests) no game node is looked for.
    void SetGameViews(GameViewSource* source) { m_games.SetSource(source); }
    const GameViewState& Games() const { return m_games; }
    // At the link start: the game nodes of the shifter, or the notice once.
    void OpenGameView();
    // Each tick: the game nodes' changes beside the shifter's gate while the
    // Test step runs; returns at once without readable nodes.
    void GameViewTick();
    // Keeps what the shifter holds before a store overwrites it. False when
    // no backup could be kept: the store must then write nothing.
    bool KeepBackupBeforeWrite();
    // Records a register reply as what the shifter holds. True when the
    // reply answered a read of the backups' own, which the dialog ignores.
    bool TakeHeldReply(const RegisterReply& reply);
    // Reads the calibration blocks for the backups (the link reads the rest).
    void ReadHeldBlocks();
    // Writes the transport refused on this link.
    std::uint64_t FailedWrites() const;
    // The store still in flight has gone whole: the writer sent it all.
    void ForgetSentStore();
    // For a lost shifter: what a store it had not taken whole leaves, with
    // where the backup is; empty when no store was in flight.
    std::string UnpluggedStoreNote() const;
    // What a store group queued is what the shifter holds now.
    void NoteStoreGroup(std::span<const StoreStep> group, const StoreValues& values, bool queued);
    // The newest backup that differs from what the shifter holds now.
    std::optional<BackupFound> PreviousBackup();
    // Writes the previous backup through this link, then reads it back; the
    // status line tells the outcome. False when nothing was written.
    bool RestorePreviousBackup();
    // The status line's word on the last backup or restore, and whether it
    // tells of a problem.
    const std::string& BackupNote() const { return m_strBackupNote; }
    bool BackupProblem() const { return m_bBackupProblem; }

    // ---- shell: moved lines kept over an unplug ------------------------------
    // The shifter is gone: moved lines not applied are kept for its return.
    void KeepUnappliedLines();
    const std::optional<KeptLines>& Kept() const { return m_keptLines; }
    // The same shifter is linked again with lines kept: the user is to be
    // asked whether to store them.
    bool KeptLinesWaiting() const;
    // Stores the kept lines through this link. False when nothing was
    // written (no backup could be kept): the lines stay kept.
    bool ApplyKeptLines();
    void DiscardKeptLines();
    // Not answered: kept, and offered again on the shifter's next link.
    void LeaveKeptLines();
    const std::string& KeptNote() const { return m_strKeptNote; }

    // ---- the display call (refresh_display, step_boxes) -------------------
    void RefreshDisplay(bool force, int x, int y);
    // The map with its overlays and the lever's cross at x, y, to the window.
    void DrawMap(panel::PanelPainter& painter, int x, int y);
    void UpdateLabel(int id, const std::string& text);
    // The sample count and the calibration value labels.
    void ShowCalibrationLabels();
    // What the panel shows now, and where it is drawn.
    panel::PanelView View() const;
    panel::PanelTarget PanelTarget();
    // The step boxes with the step rules of each mode, then the gate tiles
    // with one step of the gate test.
    void StepBoxes(panel::PanelPainter& painter);
    void SequentialSteps(panel::PanelPainter& painter);
    void H8Steps(panel::PanelPainter& painter);
    void GateTiles(panel::PanelPainter& painter);
    void SampleH8Calibration();

    // ---- the frame's decisions and the fine-tune input (the calibrator's) --
    void FitGearZones(const std::uint32_t* map);
    // The same on the visited cells as the trace map keeps them.
    void FitGearZones(const zones::VisitedBits& visited);
    void DrawStepTiles();
    void DrawStepTiles(std::uint32_t word, int buttons);
    void OnMouseMove(unsigned flags, int x, int y);
    void OnLButtonDown(unsigned flags, int x, int y);
    void OnLButtonUp(unsigned flags, int x, int y);
    void ApplyTuneLimits();
    // A key in a fine-tune step: Tab/Shift+Tab or a first arrow select a
    // line, arrows move it (by 10 with shift) under the drag's limit rules,
    // Enter presses Apply, Escape drops the selection. False outside the
    // fine-tune steps, and for Tab past the last line or Shift+Tab before the
    // first (the selection is dropped and the key goes on to the buttons).
    bool OnTuneKey(TuneKey key, bool shift);
    // The focus comes back to the lines from a control: no line stays
    // selected, so Tab takes the first line and Shift+Tab the last.
    void DropTuneSelection() { m_calibrator.TuneEditor().Select(-1); }
    // The lines the fine-tune editor moves: the working values.
    TuneLines EditedLines();

    // ---- the calibrator's effects -------------------------------------------
    // Carries out what a calibrator call returned, in order.
    void Apply(const Effects& effects);
    void Apply(const Effect& effect);

    // ---- diagnostics -------------------------------------------------------
    // Formats into a 260-character buffer and writes one diagnostic line.
    void DebugLine(const char* format, ...) KORVEX_PRINTF_FORMAT(2, 3);

    // ---- components ----------------------------------------------------------
    // The dialog's parts and the calibrator's, as tests, the headless runner
    // and the fuzz harness still read and prepare them; the calibration's
    // ones forward into the calibrator. Production code does not use the
    // non-const ones for the calibration: it goes through the calibrator's
    // events.
    const StepState& Steps() const { return m_calibrator.Steps(); }
    StepState& Steps() { return m_calibrator.Steps(); }
    const CalibrationValues& Values() const { return m_calibrator.Values(); }
    CalibrationValues& Values() { return m_calibrator.Values(); }
    // Said on the way out when the last close could not give the shifter its
    // stored gain back after the program had set its own intensity; empty
    // otherwise.
    const std::string& FarewellNote() const { return m_strFarewellNote; }
    const StoredGains& Gains() const { return m_storedGains; }
    const LeverState& Lever() const { return m_calibrator.Lever(); }
    LeverState& Lever() { return m_calibrator.Lever(); }
    const IntensityState& Intensity() const { return m_calibrator.Intensity(); }
    IntensityState& Intensity() { return m_calibrator.Intensity(); }
    const LinkedShifter& Shifter() const { return m_shifter; }
    LinkedShifter& Shifter() { return m_shifter; }
    const ShifterLink& Link() const { return m_link; }
    ShifterLink& Link() { return m_link; }
    const FineTuneEditor& TuneEditor() const { return m_calibrator.TuneEditor(); }
    FineTuneEditor& TuneEditor() { return m_calibrator.TuneEditor(); }
    const H8Sampler& Sampler() const { return m_calibrator.Sampler(); }
    H8Sampler& Sampler() { return m_calibrator.Sampler(); }
    const ZoneFit& Zones() const { return m_calibrator.Zones(); }
    ZoneFit& Zones() { return m_calibrator.Zones(); }
    const SequentialTravel& SeqTravel() const { return m_calibrator.SeqTravel(); }
    SequentialTravel& SeqTravel() { return m_calibrator.SeqTravel(); }
    const PushCount& SeqPushes() const { return m_calibrator.SeqPushes(); }
    // The passes through the H8 gates while the calibration has no sample.
    const CalibrationPass& Pass() const { return m_calibrator.Pass(); }
    // Where the calibration of a mode came from on this link.
    CalibrationSource SourceOf(bool sequential) const { return m_calibrator.SourceOf(sequential); }
    void SetSource(bool sequential, CalibrationSource source) {
        m_calibrator.Source()[sequential ? 1 : 0] = source;
    }
    const TraceMap& Trace() const { return m_ppTraceMap; }
    TraceMap& Trace() { return m_ppTraceMap; }
    // What the shifter holds, as far as this link has read it (with a
    // backups port only).
    const ShifterRecord& Held() const { return m_held; }
    const std::array<PixelSurface, 7>& StepTiles() const { return m_stepTiles; }
    // The map's scale on the window (x, and y with the 0.985 of the panel).
    double ScaleX() const { return m_dScaleX; }
    double ScaleY() const { return m_dScaleY; }
    void SetScale(double x, double y) {
        m_dScaleX = x;
        m_dScaleY = y;
    }
    // The layout's DPI (the start's, or another monitor's when the window
    // moves there): the scales follow it, and the next paint draws every
    // panel afresh at it.
    void SetDpi(unsigned dpiX, unsigned dpiY);
    // "-skipseq": the sequential calibration is left out.
    bool SkipSeq() const { return m_options.skipSeq; }
    // The buttons the gate test saw last: the display's memory between calls.
    std::uint32_t PreviousButtons() const { return m_dwPrevButtons; }
    // A restore written and awaiting its read-back, if any.
    const std::optional<BackupFound>& RestoreWritten() const { return m_restoreWritten; }
    CalibrationBackups* Backups() const { return m_backups; }
    const DialogPorts& Ports() const { return m_ports; }

private:
    // The calibrator's effects are carried out as they arise.
    void Do(const Effect& effect) override { Apply(effect); }
    std::uint32_t Now() override { return m_ports.clock.TimeGetTime(); }
    // Opens the found device and starts the link; false when it cannot be linked.
    bool OpenLink(HidHost& host);

    DialogPorts m_ports;
    DialogOptions m_options;

    // shell
    bool m_bClosed = false;
    double m_dScaleX = 1.0;
    double m_dScaleY = 0.985;
    // The calibration: steps, lever, intensity, samples, zones, values.
    Calibrator m_calibrator;

    // link
    LinkedShifter m_shifter;
    // The opened device, its report lengths, the rings and the transport.
    ShifterLink m_link;
    StoredGains m_storedGains;
    std::string m_strFarewellNote;

    // what games see (shell/game_view_tick.cpp)
    GameViewState m_games;

    // backups (shell/window_backups.cpp)
    CalibrationBackups* m_backups = nullptr;
    ShifterRecord m_held;
    // Calibration block replies still to come for reads of the backups'
    // own; the dialog takes only the others.
    int m_nHeldH8Reads = 0;
    int m_nHeldSeqReads = 0;
    // The analog mode written, stored by the next commit (0 on, 1 off).
    std::optional<int> m_nAnalogWritten;
    // The status line's word on the last backup or restore.
    std::string m_strBackupNote;
    bool m_bBackupProblem = false;
    // A store sent after its backup was kept, until the writer has sent all
    // of it with no write refused (counted as the transport counted then).
    struct StoreInFlight {
        std::uint64_t failedWrites = 0;
        std::string backup;  // where the values before it are kept
    };
    std::optional<StoreInFlight> m_storeInFlight;
    std::optional<BackupFound> m_previousBackup;
    bool m_bPreviousStale = true;
    // A restore waits for its read-back: the values written and the replies
    // still to come (one bit per value group).
    std::optional<BackupFound> m_restoreWritten;
    unsigned m_restoreAwaits = 0;

    // moved lines kept over an unplug (shell/kept_lines.cpp)
    std::optional<std::uint32_t> m_serial;  // this link's, once read
    std::optional<KeptLines> m_keptLines;
    bool m_bKeptLinesOffered = false;  // asked on this link already
    std::string m_strKeptNote;

    // display
    TraceMap m_ppTraceMap;
    int m_nShownFirmwareVersion = -2;
    std::uint32_t m_dwPrevButtons = 0;
    DisplayResources m_display;  // canvas and box images kept between calls

    std::array<PixelSurface, 7> m_stepTiles;  // 130, 140, 136, 137, 135, 141, 142
};

}  // namespace korvex
