/*
 * Draws the dialog's three step tiles into an in-memory window and reads the pixels back to tell
 * which picture landed where. The fixture initialises the dialog at scale 1.0; a test then sets
 * the step word and, where the mode matters, the lever buttons, before calling DrawStepTiles. The
 * choice test works back from pixels to picture ids, so it means something only while the seven
 * pictures differ, which has its own test. The last test needs no dialog: it makes each picture
 * directly and checks its captions and face colour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/memory_window.h"
#include "manual_ports/recording_diagnostics.h"
#include "manual_ports/table_controls.h"
#include "res/step_pictures.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {
namespace {

constexpr Rgb kBackground = 0xF0F0F0;

// A dialog on a window large enough for the tiles at a scale of 1.25.
class StepTiles : public ::testing::Test {
protected:
    StepTiles() : window(1100, 600) {
        DialogPorts ports{clock, timers, controls, diag, nullptr, window, text, nullptr, nullptr};
        dlg = std::make_unique<CZentraGearShiftDlg>(ports, DialogOptions{});
        dlg->OnInitDialog();
        // PictureAt compares pixel for pixel, so the tiles must be drawn unscaled; a test that
        // wants another scale sets it afterwards.
        dlg->SetScale(1.0, 1.0);
    }

    // Which of the seven pictures stands unscaled at (590, top), 0 if none.
    int PictureAt(int top) {
        const PixelSurface& s = window.ClientSurface();
        // Ids and tiles are paired by index. The first full match wins, so two equal pictures
        // would both be reported as the earlier id.
        for (std::size_t i = 0; i < res::kStepPictureIds.size(); ++i) {
            const PixelSurface& p = dlg->StepTiles()[i];
            bool same = true;
            for (int y = 0; y < res::kTileHeight && same; ++y)
                for (int x = 0; x < res::kTileWidth && same; ++x)
                    same = s.Pixel(590 + x, top + y) == p.Pixel(x, y);
            if (same) return res::kStepPictureIds[i];
        }
        return 0;
    }

    ManualClock clock;
    ManualTimers timers;
    TableControls controls;
    RecordingDiagnostics diag;
    MemoryWindow window;
    NullTextRenderer text;
    // Declared last so that it is destroyed first, while the clock, timers, window and other ports
    // handed to it still exist.
    std::unique_ptr<CZentraGearShiftDlg> dlg;
};

TEST_F(StepTiles, TheSevenPicturesCanBeToldApart) {
    // The choice test below identifies tiles by their pixels.
    for (std::size_t i = 0; i < 7; ++i)
        for (std::size_t j = i + 1; j < 7; ++j) {
            const auto& a = dlg->StepTiles()[i];
            const auto& b = dlg->StepTiles()[j];
            EXPECT_FALSE(std::equal(a.Data(), a.Data() + 200 * 80, b.Data())) << i << " " << j;
        }
}

// The step word's three bytes, the mode, and the picture ids expected from the top tile down.
struct ChoiceCase {
    const char* name;
    std::uint8_t seq, h8, serial;
    bool sequentialMode;
    std::array<int, 3> ids;
};

class StepTileChoice : public StepTiles, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(StepTileChoice, ShowsTheStepsOfTheCurrentMode) {
    const ChoiceCase& c = GetParam();
    // The H8 step sits in bits 16..23, the sequential step in bits 8..15 and the serial byte in
    // bits 0..7: seq 7 with h8 11 gives 0x0B0700.
    dlg->Steps().SetWord((static_cast<std::uint32_t>(c.h8) << 16) |
                         (static_cast<std::uint32_t>(c.seq) << 8) | c.serial);
    // The two button words differ only in bit 0x400, which selects the sequential pictures.
    dlg->Lever().SetButtons(c.sequentialMode ? 0x401 : 0x001);
    dlg->DrawStepTiles();
    EXPECT_EQ(PictureAt(17), c.ids[0]);
    EXPECT_EQ(PictureAt(120), c.ids[1]);
    EXPECT_EQ(PictureAt(223), c.ids[2]);
}

// The byte of the mode not in use is often set too, so that reading the wrong one fails: seq 6
// with h8 13 must show one coloured tile in sequential mode but three in H8 mode. Blank tiles
// throughout need the whole word to be zero; a serial byte of 4 alone already colours all three.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepTileChoice,
    ::testing::Values(ChoiceCase{"NoStepsBlankInSequential", 0, 0, 0, true, {130, 130, 130}},
                      ChoiceCase{"NoStepsBlankInH8", 0, 0, 0, false, {130, 130, 130}},
                      ChoiceCase{
                          "SerialByteAloneShowsAllColoured", 0, 0, 4, false, {140, 136, 137}},
                      ChoiceCase{"SeqCalibration", 6, 13, 0, true, {135, 130, 130}},
                      ChoiceCase{"SeqTest", 7, 11, 0, true, {135, 141, 130}},
                      ChoiceCase{"SeqFineTune", 8, 11, 0, true, {135, 141, 142}},
                      ChoiceCase{"H8Calibration", 8, 11, 0, false, {140, 130, 130}},
                      ChoiceCase{"H8Test", 6, 12, 0, false, {140, 136, 130}},
                      ChoiceCase{"H8FineTune", 6, 13, 0, false, {140, 136, 137}},
                      ChoiceCase{"OtherValueShowsAllColoured", 9, 0, 0, true, {135, 141, 142}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StepTiles, ScaledPlacementIsTruncated) {
    dlg->SetScale(1.25, 1.25);
    dlg->Steps().SetWord(STEP_H8_FINE_TUNE << 16);
    dlg->DrawStepTiles();
    const PixelSurface& s = window.ClientSurface();
    const PixelSurface& blue = dlg->StepTiles()[1];  // 140

    // Tiles at x 737 and y 21, 150, 278, each 250 x 100.
    for (int top : {21, 150, 278}) {
        // Probes just inside and just outside each edge. 590 * 1.25 = 737.5 and 223 * 1.25 =
        // 278.75, so rounding up instead of truncating would leave column 737 or row 278 in the
        // background colour.
        EXPECT_NE(s.Pixel(737, top), kBackground) << top;
        EXPECT_NE(s.Pixel(986, top + 99), kBackground) << top;
        EXPECT_EQ(s.Pixel(736, top), kBackground) << top;
        EXPECT_EQ(s.Pixel(987, top), kBackground) << top;
        EXPECT_EQ(s.Pixel(737, top - 1), kBackground) << top;
        EXPECT_EQ(s.Pixel(737, top + 100), kBackground) << top;
    }
    // Corners of the first tile come from the corners of its picture.
    EXPECT_EQ(s.Pixel(737, 21), blue.Pixel(0, 0));
    // The last column is 737 + 249 and the last row 21 + 99; they must map to the source's last
    // pixel, 199,79.
    EXPECT_EQ(s.Pixel(986, 120), blue.Pixel(199, 79));
}

// Records what each picture writes, without glyphs.
class RecordingText final : public TextRenderer {
public:
    struct Call {
        std::string text;
        TextRect rect;
        Rgb colour;
    };
    void DrawText(PixelSurface&, const TextRect& rect, std::string_view t, int, double, Rgb colour,
                  std::optional<Rgb>) override {
        // The text is copied into a string because the view need not outlive the call. The surface
        // is left untouched, so later pixel reads see only the picture.
        calls.push_back({std::string(t), rect, colour});
    }
    std::vector<Call> calls;
};

// An id outside the seven, here 999, must give the same kind of picture as 130: grey, full size
// and without captions.
TEST(StepPictures, CaptionsColoursAndSize) {
    struct {
        int id;
        const char* title;
        const char* step;
        char family;  // b blue, y yellow, o orange, g grey
    } cases[] = {{130, nullptr, nullptr, 'g'},
                 {140, "H8", "Calibration", 'b'},
                 {136, "H8", "Test", 'y'},
                 {137, "H8", "Fine-tune", 'o'},
                 {135, "Sequential", "Calibration", 'b'},
                 {141, "Sequential", "Test", 'y'},
                 {142, "Sequential", "Fine-tune", 'o'},
                 {999, nullptr, nullptr, 'g'}};
    for (const auto& c : cases) {
        RecordingText text;
        const PixelSurface p = res::MakeStepPicture(c.id, text);
        ASSERT_EQ(p.Width(), 200);
        ASSERT_EQ(p.Height(), 80);
        if (c.title) {
            // Fatal on a wrong count, since the lines below index both calls.
            ASSERT_EQ(text.calls.size(), 2u) << c.id;
            EXPECT_EQ(text.calls[0].text, c.title);
            EXPECT_EQ(text.calls[1].text, c.step);
            // White, title above the step, right of the gate picture, inside the tile.
            for (const auto& call : text.calls) {
                EXPECT_EQ(call.colour, 0xFFFFFFu);
                EXPECT_GE(call.rect.left, 80);
                EXPECT_LE(call.rect.right, 200);
                EXPECT_GE(call.rect.top, 0);
                EXPECT_LE(call.rect.bottom, 80);
            }
            EXPECT_LE(text.calls[0].rect.bottom, text.calls[1].rect.top);
        } else {
            EXPECT_TRUE(text.calls.empty()) << c.id;
        }
        // The face colour, in the caption column below the text.
        const Rgb face = p.Pixel(150, 74);
        // Channels are unpacked as 0xRRGGBB. The checks below compare channels or use ranges, so a
        // shade can change without failing as long as it stays in its family.
        const int r = (face >> 16) & 0xFF, g = (face >> 8) & 0xFF, b = face & 0xFF;
        switch (c.family) {
            case 'b':
                EXPECT_TRUE(b > r && b > g) << c.id;
                break;
            case 'y':
                EXPECT_TRUE(r > 150 && g > 120 && b < 80) << c.id;
                break;
            case 'o':
                EXPECT_TRUE(r > g && g > b && r > 180) << c.id;
                break;
            default:
                EXPECT_TRUE(r == g && g == b && r > 150) << c.id;
        }
    }
}

}  // namespace
}  // namespace korvex
