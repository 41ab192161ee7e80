// One display call on a linked dialog, as the tick runs it every 40 ms, with
// the Qt text renderer. The sequential mode keeps the gear-zone fitting out
// of the figure; the H8 case runs it with one candidate.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/memory_window.h"
#include "manual_ports/recording_diagnostics.h"
#include "manual_ports/table_controls.h"
#include "qt_text/qt_text_renderer.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {
namespace {

void EnsureQt() {
    if (QGuiApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "korvex_bench";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it from an exit handler
    // crashes inside Qt.
    new QGuiApplication(argc, argv);
}

struct Bench {
    ManualClock clock{10000};
    ManualTimers timers;
    TableControls controls;
    RecordingDiagnostics diag;
    MemoryWindow window{1300, 760};
    QtTextRenderer text;
    std::unique_ptr<CZentraGearShiftDlg> dlg;

    Bench(double scale, bool sequential) {
        EnsureQt();
        DialogOptions options;
        options.fitCandidates = 1;
        DialogPorts ports{clock, timers, controls, diag, nullptr, window, text, nullptr, nullptr};
        dlg = std::make_unique<CZentraGearShiftDlg>(ports, options);
        dlg->OnInitDialog();
        dlg->SetScale(scale, scale);
        dlg->Shifter().SetDevice(
            std::make_unique<HidDeviceInfo>(HidDeviceInfo{"bench", 0x3A5E, 0xC17B}));
        dlg->Shifter().SetFound(true);
        dlg->Link().OpenRingsOnly(12, 12);
        dlg->Steps().SetWord(SERIAL_STATE_PRESENT);
        dlg->Lever().SetButtons(sequential ? 0x400 : 0);
        dlg->Values().SetTune({80, 170, 60, 120, 180, 70, 130, 190});
        dlg->Values().SetSeqBound({150, 100});
        dlg->Steps().SetTestProgress(sequential ? 8 : 0);
        // A trace of lever positions so the map is not uniform.
        for (int i = 6; i < 250; ++i) dlg->Trace().MarkLever(i, (i * 7) % 244 + 6);
    }
};

void RefreshDisplay(benchmark::State& state, double scale, bool sequential) {
    Bench b(scale, sequential);
    int x = 0x80;
    for (auto _ : state) {
        b.clock.Advance(40);
        x = x == 0x80 ? 0x81 : 0x80;
        b.dlg->Lever().SetButtons(b.dlg->Lever().Buttons() ^
                                  1);  // a gate comes and goes: tiles and the gate test change
        b.dlg->RefreshDisplay(false, x, 0x40);
        benchmark::ClobberMemory();
    }
}

void BM_RefreshSequentialScale1(benchmark::State& s) { RefreshDisplay(s, 1.0, true); }
void BM_RefreshSequentialScale15(benchmark::State& s) { RefreshDisplay(s, 1.5, true); }
void BM_RefreshH8OneCandidateScale1(benchmark::State& s) { RefreshDisplay(s, 1.0, false); }

BENCHMARK(BM_RefreshSequentialScale1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshSequentialScale15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshH8OneCandidateScale1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvex
