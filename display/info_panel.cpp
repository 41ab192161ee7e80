// The calibration labels and the firmware box.
#include <cstdio>

#include "display/palette.h"
#include "display/panel.h"
#include "i18n/translate.h"
#include "platform/canvas.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex::panel {
namespace {

constexpr int kBoundaryLabels[] = {res::id::kBoundary13, res::id::kBoundary35,
                                   res::id::kBoundary57, res::id::kBoundary24,
                                   res::id::kBoundary46, res::id::kBoundary6R};

// Formats into a 260-byte buffer and sets the label only when it changed.
void SetLabel(CZentraGearShiftDlg& d, int id, const char* format, int value) {
    char buffer[260];
    std::snprintf(buffer, sizeof buffer, format, value);
    d.m_display.labelText.assign(buffer);
    d.UpdateLabel(id, d.m_display.labelText);
}

void SetNaLabel(CZentraGearShiftDlg& d, int id, const char* text) {
    d.m_display.labelText.assign(text);
    d.UpdateLabel(id, d.m_display.labelText);
}

}  // namespace

void CalibrationLabels(CZentraGearShiftDlg& d) {
    SetLabel(d, res::id::kCalibrateCount, N_("Calibrate: %d\n"), d.m_nCalibSamples);
    Controls& c = d.m_ports.controls;
    if (d.SequentialMode()) {
        for (int id : kBoundaryLabels) c.Show(id, false);
        if (d.m_nSeqBound[0] != 0) {
            SetLabel(d, res::id::kOddLimit, N_("Down Boundary: %d"), d.m_nSeqBound[0]);
            SetLabel(d, res::id::kEvenLimit, N_("Up Boundary: %d"), d.m_nSeqBound[1]);
        } else {
            SetNaLabel(d, res::id::kOddLimit, N_("Down Boundary: n/a"));
            SetNaLabel(d, res::id::kEvenLimit, N_("Up Boundary: n/a"));
        }
        return;
    }
    for (int id : kBoundaryLabels) c.Show(id, true);
    struct Row {
        int id;
        const char* known;
        const char* unknown;
        int value;
    };
    const Row rows[] = {
        {res::id::kOddLimit, N_("Odd Gears Limit: %d"), N_("Odd Gears Limit: n/a"), d.m_nTune[1]},
        {res::id::kEvenLimit, N_("Even Gears Limit: %d"), N_("Even Gears Limit: n/a"),
         d.m_nTune[0]},
        {res::id::kBoundary13, N_("Boundary 1-3: %d"), N_("Boundary 1-3: n/a"), d.m_nTune[7]},
        {res::id::kBoundary35, N_("Boundary 3-5: %d"), N_("Boundary 3-5: n/a"), d.m_nTune[6]},
        {res::id::kBoundary57, N_("Boundary 5-7: %d"), N_("Boundary 5-7: n/a"), d.m_nTune[5]},
        {res::id::kBoundary24, N_("Boundary 2-4: %d"), N_("Boundary 2-4: n/a"), d.m_nTune[4]},
        {res::id::kBoundary46, N_("Boundary 4-6: %d"), N_("Boundary 4-6: n/a"), d.m_nTune[3]},
        {res::id::kBoundary6R, N_("Boundary 6-R: %d"), N_("Boundary 6-R: n/a"), d.m_nTune[2]},
    };
    // Every label shows the working values, which Apply stores. While the
    // sampling runs they equal m_nCalib; once the calibration is complete
    // m_nCalib keeps following the running fit and would show limits that
    // the shifter never receives.
    // One test decides the form of every H8 label: the even limit in tune order.
    const bool known = d.m_nTune[0] != 0;
    for (const Row& r : rows) {
        if (known) {
            SetLabel(d, r.id, r.known, r.value);
        } else {
            SetNaLabel(d, r.id, r.unknown);
        }
    }
}

void FirmwareBox(CZentraGearShiftDlg& d, bool force) {
    if (!force && d.m_nFirmwareVersion == d.m_nShownFirmwareVersion) return;
    char text[260];
    const int version = d.m_nFirmwareVersion;
    if (version >= 0 && d.LinkOpen()) {
        std::snprintf(text, sizeof text, "   FW ver : %d.%d   ", (version >> 8) & 0xFF,
                      version & 0xFF);
    } else {
        std::snprintf(text, sizeof text, "%s", "   FW ver : -   ");
    }
    PixelSurface& window = d.m_ports.window.ClientSurface();
    const auto X = [&](int v) { return canvas::Scale(v, d.m_dScaleX); };
    const auto Y = [&](int v) { return canvas::Scale(v, d.m_dScaleY); };
    const canvas::Rect r{X(430), Y(190), X(560), Y(220)};
    canvas::Rectangle(window, r, palette::kBlack, palette::kWhite);
    d.m_ports.text.DrawText(window, TextRect{r.left, r.top, r.right, r.bottom}, text, 110,
                            static_cast<double>(d.m_options.dpiY), palette::kBlack,
                            palette::kWhite);
    d.m_display.shown.Forget(r);
    d.m_nShownFirmwareVersion = d.m_nFirmwareVersion;
}

}  // namespace korvex::panel
