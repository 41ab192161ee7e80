// The seven step pictures, drawn once at start-up: a blank tile, and for each
// mode three coloured tiles (calibration blue, test yellow, fine-tune orange)
// with a small picture of the shifter's gate and a two-line caption.
#include "res/step_pictures.h"

#include <string_view>

#include "i18n/translate.h"
#include "platform/canvas.h"

namespace korvex::res {
namespace {

using canvas::FillRect;
using canvas::Rect;

enum class Gate { H8, Sequential };

struct TileLook {
    Rgb face;
    Rgb light;  // upper-left bevel
    Rgb dark;   // lower-right bevel
};

constexpr TileLook kBlank{MakeRgb(200, 200, 200), MakeRgb(236, 236, 236), MakeRgb(128, 128, 128)};
constexpr TileLook kBlue{MakeRgb(32, 92, 176), MakeRgb(96, 150, 220), MakeRgb(16, 48, 104)};
constexpr TileLook kYellow{MakeRgb(214, 170, 16), MakeRgb(244, 212, 96), MakeRgb(132, 100, 8)};
constexpr TileLook kOrange{MakeRgb(226, 112, 24), MakeRgb(248, 170, 96), MakeRgb(140, 64, 8)};

constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kPlate = MakeRgb(44, 44, 48);
constexpr Rgb kPlateEdge = MakeRgb(120, 120, 128);
constexpr Rgb kSlot = MakeRgb(12, 12, 14);
constexpr Rgb kKnobEdge = MakeRgb(96, 96, 104);
constexpr Rgb kKnob = MakeRgb(208, 208, 214);
constexpr Rgb kKnobShine = MakeRgb(250, 250, 252);
constexpr Rgb kShaft = MakeRgb(170, 170, 178);

// The caption column to the right of the gate picture.
constexpr int kCaptionLeft = 84;
constexpr int kCaptionRight = kTileWidth - 6;
constexpr int kTitlePointTenths = 150;
constexpr int kStepPointTenths = 110;
constexpr double kCaptionDpi = 96.0;

void Bevel(PixelSurface& s, const TileLook& look) {
    FillRect(s, {0, 0, kTileWidth, kTileHeight}, look.face);
    constexpr int kWidth = 3;
    for (int i = 0; i < kWidth; ++i) {
        FillRect(s, {i, i, kTileWidth - i, i + 1}, look.light);
        FillRect(s, {i, i, i + 1, kTileHeight - i}, look.light);
        FillRect(s, {i, kTileHeight - i - 1, kTileWidth - i, kTileHeight - i}, look.dark);
        FillRect(s, {kTileWidth - i - 1, i + 1, kTileWidth - i, kTileHeight - i}, look.dark);
    }
}

// A filled disc from row spans (x-r..x+r in rows y-r..y+r).
void Disc(PixelSurface& s, int cx, int cy, int r, Rgb colour) {
    for (int dy = -r; dy <= r; ++dy) {
        int half = 0;
        while ((half + 1) * (half + 1) + dy * dy <= r * r) ++half;
        FillRect(s, {cx - half, cy + dy, cx + half + 1, cy + dy + 1}, colour);
    }
}

// A slot of the gate: a 4-pixel dark channel between two points on one axis.
void Slot(PixelSurface& s, int x1, int y1, int x2, int y2) {
    if (x1 == x2) {
        FillRect(s, {x1 - 2, y1 - 2, x1 + 2, y2 + 2}, kSlot);
    } else {
        FillRect(s, {x1 - 2, y1 - 2, x2 + 2, y1 + 2}, kSlot);
    }
}

void Knob(PixelSurface& s, int x, int y) {
    // Shaft from the gate up to the knob, then the ball with a highlight.
    FillRect(s, {x - 1, y, x + 2, y + 10}, kShaft);
    Disc(s, x, y, 7, kKnobEdge);
    Disc(s, x, y, 6, kKnob);
    Disc(s, x - 2, y - 2, 2, kKnobShine);
}

void GatePicture(PixelSurface& s, Gate gate) {
    const Rect plate{10, 8, 74, 72};
    FillRect(s, plate, kPlate);
    canvas::FrameRect(s, plate, kPlateEdge);
    if (gate == Gate::H8) {
        // Four columns of two gears each, joined by the neutral lane.
        constexpr int kColumns[] = {20, 34, 48, 62};
        Slot(s, kColumns[0], 40, kColumns[3], 40);
        for (int x : kColumns) Slot(s, x, 18, x, 62);
        Knob(s, kColumns[1], 22);
    } else {
        // One slot with its minus and plus ends marked.
        Slot(s, 42, 16, 42, 64);
        FillRect(s, {54, 19, 62, 21}, kWhite);  // plus at the top
        FillRect(s, {57, 16, 59, 24}, kWhite);
        FillRect(s, {54, 59, 62, 61}, kWhite);  // minus at the bottom
        Knob(s, 42, 36);
    }
}

void Caption(PixelSurface& s, TextRenderer& text, std::string_view title, std::string_view step) {
    text.DrawText(s, {kCaptionLeft, 10, kCaptionRight, 40}, title, kTitlePointTenths, kCaptionDpi,
                  kWhite, std::nullopt);
    text.DrawText(s, {kCaptionLeft, 40, kCaptionRight, 70}, step, kStepPointTenths, kCaptionDpi,
                  kWhite, std::nullopt);
}

}  // namespace

PixelSurface MakeStepPicture(int resourceId, TextRenderer& text) {
    struct Picture {
        int id;
        const TileLook* look;
        Gate gate;
        std::string_view title;
        std::string_view step;
    };
    static constexpr Picture kPictures[] = {
        {kTileH8Calibration, &kBlue, Gate::H8, "H8", N_("Calibration")},
        {kTileH8Test, &kYellow, Gate::H8, "H8", N_("Test")},
        {kTileH8FineTune, &kOrange, Gate::H8, "H8", N_("Fine-tune")},
        {kTileSeqCalibration, &kBlue, Gate::Sequential, N_("Sequential"), N_("Calibration")},
        {kTileSeqTest, &kYellow, Gate::Sequential, N_("Sequential"), N_("Test")},
        {kTileSeqFineTune, &kOrange, Gate::Sequential, N_("Sequential"), N_("Fine-tune")},
    };

    PixelSurface s(kTileWidth, kTileHeight);
    for (const Picture& p : kPictures) {
        if (p.id != resourceId) continue;
        Bevel(s, *p.look);
        GatePicture(s, p.gate);
        Caption(s, text, p.title, p.step);
        return s;
    }
    Bevel(s, kBlank);
    return s;
}

}  // namespace korvex::res
