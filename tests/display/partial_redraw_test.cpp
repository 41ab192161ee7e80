// A display call redraws and copies only what changed since the last one;
// the window must still hold, pixel for pixel, what drawing every place
// afresh gives. Two dialogs go through the same steps: one draws as the
// program does, the other is told of a DPI change before each call, which
// makes it draw everything afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "display/panel_places.h"
#include "display_fixture.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/memory_window.h"
#include "manual_ports/recording_diagnostics.h"
#include "manual_ports/table_controls.h"
#include "shell/gear_shift_dlg.h"

namespace korvex::testing {
namespace {

constexpr int kSequential = 0x400;
constexpr std::uint32_t kH8TestStep = SERIAL_STATE_PRESENT | (STEP_H8_TEST << 16);

// A linked dialog on its own ports.
struct Panel {
    Panel(double scaleX, double scaleY) {
        DialogOptions options;
        options.fitCandidates = 1;
        DialogPorts ports{clock, timers, controls, diag, nullptr, window, text, nullptr, nullptr};
        dlg = std::make_unique<CZentraGearShiftDlg>(ports, options);
        dlg->OnInitDialog();
        dlg->SetScale(scaleX, scaleY);
        Link();
    }
    void Link() {
        dlg->Shifter().SetDevice(
            std::make_unique<HidDeviceInfo>(HidDeviceInfo{"fake", 0x3A5E, 0xC17B}));
        dlg->Shifter().SetFound(true);
        dlg->Steps().SetWord(SERIAL_STATE_PRESENT);
    }

    ManualClock clock{5000};
    ManualTimers timers;
    TableControls controls;
    RecordingDiagnostics diag;
    MemoryWindow window{807, 471};
    StampingTextRenderer text;
    std::unique_ptr<CZentraGearShiftDlg> dlg;
};

struct Step {
    const char* what;
    std::uint32_t advanceMs;
    int x, y;  // lever position handed to the display call
    std::function<void(Panel&)> change;
};

void MarkStroke(CZentraGearShiftDlg& d, int x0, int y0, int x1, int y1) {
    for (int i = 0; i <= 20; ++i) {
        d.Trace().MarkLever(x0 + (x1 - x0) * i / 20, y0 + (y1 - y0) * i / 20);
    }
}

const Step kSteps[] = {
    {"sequential, nothing known", 0, 0x80, 0x80,
     [](Panel& p) { p.dlg->Lever().SetButtons(kSequential); }},
    {"the cross-hair turns", 40, 0x80, 0x80, nullptr},
    {"a lever stroke marks cells", 40, 0x60, 0x90,
     [](Panel& p) { MarkStroke(*p.dlg, 0x60, 0x20, 0x60, 0xE0); }},
    {"a further point", 40, 0x60, 0x90, [](Panel& p) { p.dlg->Trace().MarkPoint(2, 253); }},
    {"the bounds are known: lines and frame", 40, 0x60, 0x30,
     [](Panel& p) {
         p.dlg->Values().SetSeqBound({150, 100});
     }},
    {"the lever crosses into the other frame", 40, 0x60, 0xD0, nullptr},
    {"a line is selected", 40, 0x60, 0xD0, [](Panel& p) { p.dlg->TuneEditor().Select(1); }},
    {"a gate engages", 40, 0x60, 0xD0,
     [](Panel& p) { p.dlg->Lever().SetButtons(kSequential | 0x100); }},
    {"half a second on: tiles blink", 500, 0x60, 0xD0, nullptr},
    {"the cross-hair at the map's corner", 40, 250, 6, nullptr},
    {"the cross-hair beyond the map's edge", 40, 255, 255, nullptr},
    {"nothing changes", 0, 255, 255, nullptr},
    {"H8 with working values", 40, 0x80, 0x40,
     [](Panel& p) {
         p.dlg->Lever().SetButtons(0);
         p.dlg->TuneEditor().Select(-1);
         p.dlg->Values().SetTune({80, 170, 60, 120, 180, 70, 130, 190});
         p.dlg->Sampler().SetSamples(8);
         p.dlg->Steps().SetWord(kH8TestStep);
     }},
    {"H8: the lever in another gate's frame", 40, 0x30, 0xC0,
     [](Panel& p) { MarkStroke(*p.dlg, 0x30, 0x40, 0x30, 0xC0); }},
    {"H8: the cross-hair turns over the 2-4 line", 40, 0x30, 0xC0, nullptr},
    {"H8: a tune value moves", 40, 0x30, 0xC0, [](Panel& p) { p.dlg->Values().SetTune(3, 135); }},
    {"H8: far-off values", 40, 0x30, 0xC0,
     [](Panel& p) {
         p.dlg->Values().SetTune({-5, 300, -40, 1000, 180, 70, -130, 190});
     }},
    {"the map cleared", 40, 0x90, 0x90, [](Panel& p) { p.dlg->Trace().Clear(); }},
    {"no serial number: blank panel", 40, 0x90, 0x90,
     [](Panel& p) { p.dlg->Steps().SetWord(SERIAL_STATE_BLANK); }},
    {"the serial number again", 40, 0x90, 0x90,
     [](Panel& p) { p.dlg->Steps().SetWord(kH8TestStep); }},
    // Detection draws the step pictures itself; linked again in the step it
    // was in, the pictures to show are those shown before the link was lost.
    {"the link lost and found again between two calls", 40, 0x90, 0x90,
     [](Panel& p) {
         p.dlg->Shifter().SetDevice(nullptr);
         p.dlg->OnTimer(kTimerDetect);
         p.Link();
         p.dlg->Steps().SetWord(kH8TestStep);
         p.dlg->Sampler().SetSamples(8);
         p.dlg->Values().SetTune({80, 170, 60, 120, 180, 70, 130, 190});
     }},
    {"the scale changes", 40, 0x90, 0x90, [](Panel& p) { p.dlg->SetScale(1.5, 1.5); }},
    {"strokes at the new scale", 40, 0x40, 0x40,
     [](Panel& p) { MarkStroke(*p.dlg, 0x10, 0x10, 0xF0, 0xF0); }},
};

TEST(PartialRedraw, EveryCallLeavesTheWindowAsAWholeRedrawDoes) {
    struct Scale {
        double x, y;
    };
    for (const Scale scale : {Scale{1.0, 0.985}, Scale{1.0, 1.0}, Scale{1.25, 1.23125}}) {
        SCOPED_TRACE(scale.y);
        Panel partial(scale.x, scale.y), whole(scale.x, scale.y);
        for (const Step& s : kSteps) {
            SCOPED_TRACE(s.what);
            for (Panel* p : {&partial, &whole}) {
                if (s.change) s.change(*p);
                p->clock.Advance(s.advanceMs);
            }
            const PixelSurface before = partial.window.ClientSurface();
            partial.window.ClientSurface().TakeWritten();
            partial.dlg->RefreshDisplay(false, s.x, s.y);
            // A DPI change, here to the one it has, makes the next call draw
            // every place afresh; the scale set again after it.
            const double sx = whole.dlg->ScaleX(), sy = whole.dlg->ScaleY();
            whole.dlg->SetDpi(96, 96);
            whole.dlg->SetScale(sx, sy);
            whole.dlg->RefreshDisplay(false, s.x, s.y);

            const PixelSurface& a = partial.window.ClientSurface();
            const PixelSurface& b = whole.window.ClientSurface();
            int differing = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < a.Height(); ++y) {
                for (int x = 0; x < a.Width(); ++x) {
                    if (a.Pixel(x, y) == b.Pixel(x, y)) continue;
                    if (differing++ == 0) firstX = x, firstY = y;
                }
            }
            EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
            // The window shows only what the call noted as written: every
            // pixel it changed must lie in a noted area.
            const std::vector<SurfaceArea> written = partial.window.ClientSurface().TakeWritten();
            int unnoted = 0;
            for (int y = 0; y < a.Height(); ++y) {
                for (int x = 0; x < a.Width(); ++x) {
                    if (a.Pixel(x, y) == before.Pixel(x, y)) continue;
                    const bool noted = std::any_of(written.begin(), written.end(), [&](auto w) {
                        return x >= w.left && x < w.right && y >= w.top && y < w.bottom;
                    });
                    if (!noted && unnoted++ == 0) firstX = x, firstY = y;
                }
            }
            EXPECT_EQ(unnoted, 0) << "changed but not noted, first at " << firstX << "," << firstY;
            // The same state on both sides, so the comparison stays meaningful.
            ASSERT_EQ(partial.dlg->Steps().Word(), whole.dlg->Steps().Word());
        }
    }
}

// The display relies on nothing else drawing over its places: the step
// pictures, which it does not draw itself, lie apart from all of them.
TEST(PartialRedraw, StepPicturesLieApartFromThePanelPlaces) {
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        const auto places = panel::PanelPlaces(scale, scale * 0.985);
        for (const auto& p : places) {
            if (p.kind == panel::PlaceKind::StepPicture) continue;
            for (int t = 0; t < 3; ++t) {
                const canvas::Rect pic = panel::StepPicturePlace(t, scale, scale * 0.985);
                EXPECT_TRUE(canvas::Empty(canvas::Intersection(pic, p.rect)))
                    << panel::PlaceName(p) << " and picture " << t << " at scale " << scale;
            }
        }
    }
}

}  // namespace
}  // namespace korvex::testing
