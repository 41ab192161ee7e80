// When the panel is active and what a blank panel looks like.
#include <gtest/gtest.h>

#include "display/palette.h"
#include "display_fixture.h"
#include "res/dialog_template.h"

namespace korvex::testing {
namespace {

namespace id = res::id;

// serial and seqStep are the low two bytes of the step word; active is the expected outcome, kept
// apart from link because a linked panel can still be blank.
struct PanelCase {
    const char* name;
    bool link;
    std::uint8_t serial;
    std::uint8_t seqStep;
    bool sequential;
    bool active;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class PanelState : public DisplayFixture, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelState, ActiveOnlyWithLinkSerialAndNoPendingSequentialCalibrationInH8) {
    const PanelCase c = GetParam();
    auto& d = c.link ? Linked() : Build();
    // The serial state fills bits 0 to 7 and the sequential step bits 8 to 15, so step 6
    // contributes 0x600.
    d.Steps().SetWord(c.serial | (c.seqStep << 8));
    d.Lever().SetButtons(c.sequential ? 0x400 : 0);
    d.Values().SetTune(0, 80);
    d.Values().SetSeqBound(0, 100);
    controls.SetText(id::kSerialEdit, "729K117B000001");
    d.RefreshDisplay(false, 0, 0);

    const Rgb map = MapPixel(100, 100);
    EXPECT_EQ(map, c.active ? MakeRgb(32, 32, 32) : palette::kWhite);
    // Visibility follows active while enabling follows the link, so in the no_serial_number case
    // the buttons are hidden yet still enabled.
    for (int button : {id::kAdjust, id::kReTest, id::kApply}) {
        EXPECT_EQ(Visible(button), c.active) << button;
    }
    EXPECT_EQ(Enabled(id::kAdjust), c.link);
    // Values are known in both modes here; a blank panel only hides it.
    EXPECT_EQ(Enabled(id::kReTest), c.link);
    // Only a missing link empties the serial box.
    EXPECT_EQ(Caption(id::kSerialEdit), c.link ? "729K117B000001" : "");
}

// Only SERIAL_STATE_BLANK blanks a linked panel by itself; SERIAL_STATE_NONE leaves it active.
// Step 6 blanks it just in H8 mode, and step 7 does not blank it even there.
INSTANTIATE_TEST_SUITE_P(
    Conditions, PanelState,
    ::testing::Values(
        PanelCase{"no_link", false, SERIAL_STATE_PRESENT, 0, false, false},
        PanelCase{"linked", true, SERIAL_STATE_PRESENT, 0, false, true},
        PanelCase{"serial_not_yet_read", true, SERIAL_STATE_NONE, 0, false, true},
        PanelCase{"no_serial_number", true, SERIAL_STATE_BLANK, 0, false, false},
        PanelCase{"seq_calibration_in_h8", true, SERIAL_STATE_PRESENT, 6, false, false},
        PanelCase{"seq_calibration_in_seq", true, SERIAL_STATE_PRESENT, 6, true, true},
        PanelCase{"seq_test_in_h8", true, SERIAL_STATE_PRESENT, 7, false, true}));

TEST_F(DisplayFixture, BlankPanelWhitensMapTilesAndBoxAreas) {
    auto& d = Linked();
    d.RefreshDisplay(false, 0, 0);  // active: everything drawn
    d.Steps().SetWord(SERIAL_STATE_BLANK);
    d.RefreshDisplay(false, 0, 0);
    const Rgb white = palette::kWhite;
    for (int i = 0; i < 10; ++i) {
        // Tiles sit four to a row with a pitch of 64 pixels, so i = 9 starts at x = 310 + 64 = 374
        // and y = 40 + 128 = 168.
        const int x = 310 + (i % 4) * 64, y = 40 + (i / 4) * 64;
        EXPECT_EQ(WindowPixel(x, y), white) << i;
        EXPECT_EQ(WindowPixel(x + 49, y + 49), white) << i;
        // A tile is 50 pixels wide, so column x + 50 is the first of the gap and must keep the
        // dialog's grey; whitening too much would fail here.
        EXPECT_EQ(WindowPixel(x + 50, y + 25), MakeRgb(0xF0, 0xF0, 0xF0)) << i;
    }
    EXPECT_EQ(MapPixel(0, 0), white);
    EXPECT_EQ(MapPixel(255, 255), white);
}

// The blank panel whitens every pixel the calibration, test and fine-tune
// boxes took (the last row of the fine-tune box is row 409 at 96 DPI).
TEST_F(DisplayFixture, BlankPanelWhitensExactlyTheBoxPlaces) {
    struct Scale {
        double x, y;
    };
    for (const Scale sc : {Scale{1.0, 1.0}, Scale{1.0, 0.985}}) {
        SCOPED_TRACE(sc.y);
        auto& d = Linked();
        d.SetScale(sc.x, sc.y);
        d.RefreshDisplay(false, 0, 0);  // active: the boxes drawn
        d.Steps().SetWord(SERIAL_STATE_BLANK);
        d.RefreshDisplay(false, 0, 0);
        const auto X = [&](int v) { return static_cast<int>(v * sc.x); };
        const auto Y = [&](int v) { return static_cast<int>(v * sc.y); };
        for (int top : {317, 353, 389}) {
            // Position and height are truncated separately. At 0.985 the box at 353 starts at row
            // 347 and has 27 rows, ending before row 374; truncating 381 * 0.985 instead would
            // give 375 and test a row outside the box.
            for (int y = Y(top); y < Y(top) + Y(28); ++y) {
                for (int x = X(305); x < X(305) + X(180); ++x) {
                    ASSERT_EQ(WindowPixel(x, y), palette::kWhite) << x << "," << y;
                }
            }
        }
    }
}

// Without a link the panel is blank from the first call. At 1.5 the map measures 256 * 1.5 = 384
// pixels, so from (30, 40) its last pixel is (413, 423), and columns 29 and 414 stay grey.
TEST_F(DisplayFixture, BlankPanelFollowsTheScale) {
    auto& d = Build();
    d.SetScale(1.5, 1.5);
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(WindowPixel(30, 40), palette::kWhite);
    EXPECT_EQ(WindowPixel(413, 423), palette::kWhite);
    EXPECT_EQ(WindowPixel(414, 423), MakeRgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(WindowPixel(29, 40), MakeRgb(0xF0, 0xF0, 0xF0));
}

}  // namespace
}  // namespace korvex::testing
