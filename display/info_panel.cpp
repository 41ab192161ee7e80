// The calibration labels and the firmware box.
#include <cstdio>

#include "display/palette.h"
#include "display/panel.h"
#include "display/panel_geometry.h"
#include "i18n/translate.h"
#include "platform/canvas.h"
#include "res/dialog_template.h"

namespace korvex::panel {
namespace {

constexpr int kBoundaryLabels[] = {res::id::kBoundary13, res::id::kBoundary35,
                                   res::id::kBoundary57, res::id::kBoundary24,
                                   res::id::kBoundary46, res::id::kBoundary6R};

// The labels being set and the buffer their texts are formatted into.
struct Labels {
    Controls& controls;
    std::string& text;
};

// Formats into a 260-byte buffer and sets the label only when it changed.
void SetLabel(Labels l, int id, const char* format, int value) {
    char buffer[260];
    std::snprintf(buffer, sizeof buffer, format, value);
    l.text.assign(buffer);
    UpdateLabel(l.controls, id, l.text);
}

void SetNaLabel(Labels l, int id, const char* text) {
    l.text.assign(text);
    UpdateLabel(l.controls, id, l.text);
}

}  // namespace

void UpdateLabel(Controls& controls, int id, const std::string& text) {
    if (controls.GetText(id) != text) controls.SetText(id, text);
}

void CalibrationLabels(Controls& c, ShownLabels& shown, const PanelView& v) {
    // Only this function sets these labels, so equal inputs mean equal texts.
    const CalibrationLabelsKey key{v.sequential, v.calibSamples, v.seqBound, v.tune};
    if (shown.key == key) return;
    shown.key = key;
    const Labels d{c, shown.text};
    SetLabel(d, res::id::kCalibrateCount, N_("Calibrate: %d\n"), v.calibSamples);
    if (v.sequential) {
        for (int id : kBoundaryLabels) c.Show(id, false);
        if (v.seqBound[0] != 0) {
            SetLabel(d, res::id::kOddLimit, N_("Down Boundary: %d"), v.seqBound[0]);
            SetLabel(d, res::id::kEvenLimit, N_("Up Boundary: %d"), v.seqBound[1]);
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
        {res::id::kOddLimit, N_("Odd Gears Limit: %d"), N_("Odd Gears Limit: n/a"), v.tune[1]},
        {res::id::kEvenLimit, N_("Even Gears Limit: %d"), N_("Even Gears Limit: n/a"), v.tune[0]},
        {res::id::kBoundary13, N_("Boundary 1-3: %d"), N_("Boundary 1-3: n/a"), v.tune[7]},
        {res::id::kBoundary35, N_("Boundary 3-5: %d"), N_("Boundary 3-5: n/a"), v.tune[6]},
        {res::id::kBoundary57, N_("Boundary 5-7: %d"), N_("Boundary 5-7: n/a"), v.tune[5]},
        {res::id::kBoundary24, N_("Boundary 2-4: %d"), N_("Boundary 2-4: n/a"), v.tune[4]},
        {res::id::kBoundary46, N_("Boundary 4-6: %d"), N_("Boundary 4-6: n/a"), v.tune[3]},
        {res::id::kBoundary6R, N_("Boundary 6-R: %d"), N_("Boundary 6-R: n/a"), v.tune[2]},
    };
    // Every label shows the working values, which Apply stores. While the
    // sampling runs they equal m_nCalib; once the calibration is complete
    // m_nCalib keeps following the running fit and would show limits that
    // the shifter never receives.
    // One test decides the form of every H8 label: the even limit in tune order.
    const bool known = v.tune[0] != 0;
    for (const Row& r : rows) {
        if (known) {
            SetLabel(d, r.id, r.known, r.value);
        } else {
            SetNaLabel(d, r.id, r.unknown);
        }
    }
}

void FirmwareBox(const PanelTarget& t, const PanelView& v, bool force, int& shownVersion) {
    if (!force && v.firmwareVersion == shownVersion) return;
    char text[260];
    const int version = v.firmwareVersion;
    if (version >= 0 && v.linkOpen) {
        std::snprintf(text, sizeof text, "   FW ver : %d.%d   ", (version >> 8) & 0xFF,
                      version & 0xFF);
    } else {
        std::snprintf(text, sizeof text, "%s", N_("   FW ver : -   "));
    }
    PixelSurface& window = t.window;
    const auto X = [&](int n) { return canvas::Scale(n, t.scaleX); };
    const auto Y = [&](int n) { return canvas::Scale(n, t.scaleY); };
    using namespace geometry;
    const canvas::Rect r{X(kFirmwareLeft), Y(kFirmwareTop), X(kFirmwareRight), Y(kFirmwareBottom)};
    canvas::Rectangle(window, r, palette::kBlack, palette::kWhite);
    t.text.DrawText(window, TextRect{r.left, r.top, r.right, r.bottom}, text, 110,
                    static_cast<double>(t.dpiY), palette::kBlack, palette::kWhite);
    t.resources.shown.Forget(r);
    shownVersion = v.firmwareVersion;
}

}  // namespace korvex::panel
