// Calibration labels, the firmware box and the text the panel draws.
#include <gtest/gtest.h>

#include <map>

#include "display/palette.h"
#include "display/panel.h"
#include "display/panel_view.h"
#include "display_fixture.h"
#include "manual_ports/table_controls.h"
#include "res/dialog_template.h"

namespace korvex::testing {
namespace {

namespace id = res::id;
// These six labels have text in H8 mode only. Sequential mode hides them and reuses the two limit
// labels for its down and up boundaries.
constexpr int kSixBoundaries[] = {id::kBoundary13, id::kBoundary35, id::kBoundary57,
                                  id::kBoundary24, id::kBoundary46, id::kBoundary6R};

// One row holds a view to display and the text expected on each control. A control left out of
// texts goes unchecked, which is how the sequential rows skip the text of the hidden boundary
// labels.
struct LabelRow {
    const char* name;
    bool sequential;
    std::array<int, 8> tune;
    // Down boundary first, then up: {30, 200} reads "Down Boundary: 30" and "Up Boundary: 200".
    std::array<int, 2> seqBound;
    int samples;
    std::map<int, std::string> texts;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LabelRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const LabelRow& r, std::ostream* os) { *os << r.name; }

class Labels : public ::testing::TestWithParam<LabelRow> {};

// The labels as a display call sets them from what the panel shows, on the
// template's controls, without a dialog. The view holds the values in tune
// order only (even, odd, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3): after a complete
// calibration the device-order set follows the running fit while Apply
// stores the tune order, and the labels show the latter.
TEST_P(Labels, ShowTheValuesOfTheModeOrNa) {
    const LabelRow r = GetParam();
    TableControls controls;
    panel::ShownLabels shown;
    panel::PanelView view;
    view.linkOpen = true;
    view.sequential = r.sequential;
    view.tune = r.tune;
    view.seqBound = r.seqBound;
    view.calibSamples = r.samples;
    panel::CalibrationLabels(controls, shown, view);
    for (const auto& [control, want] : r.texts) {
        EXPECT_EQ(controls.GetText(control), want) << control;
    }
    // Visibility is checked for all six in both modes, even where a row expects no text for them.
    for (int control : kSixBoundaries) {
        EXPECT_EQ(controls.IsVisible(control), !r.sequential) << control;
    }
}

// A zero in the first value of a set means the whole set is unknown. With tune[0] at 0 all eight
// H8 labels read n/a although the other seven values are there, while the sample count still
// shows. With a down boundary of 0 the up label reads n/a despite its 40. The test is for zero and
// not for sign, so -5 is printed as it is. The rows with an empty tune show that sequential labels
// do not depend on the H8 values.
INSTANTIATE_TEST_SUITE_P(Modes, Labels,
                         ::testing::Values(LabelRow{"h8_known",
                                                    false,
                                                    {80, 170, 60, 120, 180, 70, 130, 190},
                                                    {0, 0},
                                                    8,
                                                    {{id::kCalibrateCount, "Calibrate: 8\n"},
                                                     {id::kOddLimit, "Odd Gears Limit: 170"},
                                                     {id::kEvenLimit, "Even Gears Limit: 80"},
                                                     {id::kBoundary13, "Boundary 1-3: 190"},
                                                     {id::kBoundary35, "Boundary 3-5: 130"},
                                                     {id::kBoundary57, "Boundary 5-7: 70"},
                                                     {id::kBoundary24, "Boundary 2-4: 180"},
                                                     {id::kBoundary46, "Boundary 4-6: 120"},
                                                     {id::kBoundary6R, "Boundary 6-R: 60"}}},
                                           LabelRow{"h8_even_limit_unknown",
                                                    false,
                                                    {0, 170, 60, 120, 180, 70, 130, 190},
                                                    {30, 200},
                                                    3,
                                                    {{id::kCalibrateCount, "Calibrate: 3\n"},
                                                     {id::kOddLimit, "Odd Gears Limit: n/a"},
                                                     {id::kEvenLimit, "Even Gears Limit: n/a"},
                                                     {id::kBoundary13, "Boundary 1-3: n/a"},
                                                     {id::kBoundary35, "Boundary 3-5: n/a"},
                                                     {id::kBoundary57, "Boundary 5-7: n/a"},
                                                     {id::kBoundary24, "Boundary 2-4: n/a"},
                                                     {id::kBoundary46, "Boundary 4-6: n/a"},
                                                     {id::kBoundary6R, "Boundary 6-R: n/a"}}},
                                           LabelRow{"seq_known",
                                                    true,
                                                    {},
                                                    {30, 200},
                                                    0,
                                                    {{id::kCalibrateCount, "Calibrate: 0\n"},
                                                     {id::kOddLimit, "Down Boundary: 30"},
                                                     {id::kEvenLimit, "Up Boundary: 200"}}},
                                           LabelRow{"seq_down_unknown_hides_up_too",
                                                    true,
                                                    {80, 170, 60, 120, 180, 70, 130, 190},
                                                    {0, 40},
                                                    8,
                                                    {{id::kOddLimit, "Down Boundary: n/a"},
                                                     {id::kEvenLimit, "Up Boundary: n/a"}}},
                                           LabelRow{"signed_values_printed_as_they_are",
                                                    true,
                                                    {},
                                                    {-5, 300},
                                                    0,
                                                    {{id::kOddLimit, "Down Boundary: -5"},
                                                     {id::kEvenLimit, "Up Boundary: 300"}}}));

TEST_F(DisplayFixture, ADraggedLineShowsItsValueAtOnce) {
    auto& d = Linked();
    // The step sits above the low 16 bits of the word and the serial state below, so both have to
    // be set together.
    d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_FINE_TUNE << 16));
    d.Sampler().SetSamples(8);
    d.Steps().SetTestProgress(8);  // the test passed: the step stays at fine-tune
    // No value here equals 80 or 170, so a label that took its number from the running fit would
    // fail the checks below.
    d.Values().SetCalib({171, 81, 1, 2, 3, 4, 5, 6});  // the running fit
    d.Values().SetTune({80, 170, 60, 120, 180, 70, 130, 190});
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(Caption(id::kEvenLimit), "Even Gears Limit: 80");
    // The even limit's hit row is 277 - 80; drag it four rows down.
    d.OnMouseMove(0, 100, 197);
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 6);
    d.OnLButtonDown(kMouseLeftButton, 100, 197);
    d.OnMouseMove(kMouseLeftButton, 100, 201);
    // Window rows grow downwards while values grow upwards, so row 201 gives 277 - 201 = 76.
    EXPECT_EQ(d.Values().Tune()[0], 76);
    // There is no RefreshDisplay between the drag and this check: the mouse move itself has to
    // bring the label up to date.
    EXPECT_EQ(Caption(id::kEvenLimit), "Even Gears Limit: 76");
    EXPECT_EQ(Caption(id::kOddLimit), "Odd Gears Limit: 170");
}

TEST_F(DisplayFixture, UnchangedLabelsAreNotRewritten) {
    auto& d = Linked();
    d.Values().SetTune({80, 170, 60, 120, 180, 70, 130, 190});
    d.RefreshDisplay(false, 0, 0);
    // The counts are taken after a first refresh has filled the labels, so the comparison does not
    // depend on how many writes start-up needed.
    const int oddWrites = controls.SetTextCount(id::kOddLimit);
    const int adjustWrites = controls.SetTextCount(id::kAdjust);
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(controls.SetTextCount(id::kOddLimit), oddWrites);
    EXPECT_EQ(controls.SetTextCount(id::kAdjust), adjustWrites);
    // Index 1 is the odd limit. The even limit stays at 80, since a zero there would turn this
    // label into n/a as well.
    d.Values().SetTune(1, 99);
    d.Sampler().SetSamples(8);  // no sampling may overwrite the value just set
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(Caption(id::kOddLimit), "Odd Gears Limit: 99");
}

// The labels are set only when what they show changed: each input of the
// view, changed after a call, still reaches its label at the next one.
struct LabelChange {
    // The view starts in the given mode, change alters one input, and want is the text that
    // control must then show. A plain function pointer is enough because the lambdas capture
    // nothing.
    const char* name;
    bool sequential;
    void (*change)(panel::PanelView&);
    int control;
    const char* want;
};

void PrintTo(const LabelChange& r, std::ostream* os) { *os << r.name; }

class LabelsFollowChanges : public ::testing::TestWithParam<LabelChange> {};

TEST_P(LabelsFollowChanges, AfterAnUnchangedCall) {
    const LabelChange r = GetParam();
    TableControls controls;
    // The same object has to go through all three calls, as it carries what was last shown from
    // one call to the next. A fresh one would hide a missed change.
    panel::ShownLabels shown;
    panel::PanelView view;
    view.linkOpen = true;
    view.sequential = r.sequential;
    // Both the H8 and the sequential values are filled in, so a row that switches the mode finds
    // known numbers on the other side.
    view.tune = {80, 170, 60, 120, 180, 70, 130, 190};
    view.seqBound = {30, 200};
    view.calibSamples = 3;
    panel::CalibrationLabels(controls, shown, view);
    // The repeated call with an equal view puts the labels in the state where nothing needs
    // setting, from which the change must still get through.
    panel::CalibrationLabels(controls, shown, view);
    r.change(view);
    panel::CalibrationLabels(controls, shown, view);
    EXPECT_EQ(controls.GetText(r.control), r.want);
}

// The rows aim at changes a comparison could overlook: the last of the eight tune values, the
// second sequential bound, and the mode alone. In "even_limit_unknown" the label looked at belongs
// to 6-R, whose own value stays 60. It must still turn to n/a because tune[0] became 0.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LabelsFollowChanges,
    ::testing::Values(
        LabelChange{"samples", false, [](panel::PanelView& v) { v.calibSamples = 4; },
                    id::kCalibrateCount, "Calibrate: 4\n"},
        LabelChange{"last_boundary", false, [](panel::PanelView& v) { v.tune[7] = 191; },
                    id::kBoundary13, "Boundary 1-3: 191"},
        LabelChange{"even_limit_unknown", false, [](panel::PanelView& v) { v.tune[0] = 0; },
                    id::kBoundary6R, "Boundary 6-R: n/a"},
        LabelChange{"to_sequential", false, [](panel::PanelView& v) { v.sequential = true; },
                    id::kOddLimit, "Down Boundary: 30"},
        LabelChange{"to_h8", true, [](panel::PanelView& v) { v.sequential = false; }, id::kOddLimit,
                    "Odd Gears Limit: 170"},
        LabelChange{"up_boundary", true,
                    [](panel::PanelView& v) {
                        // The down boundary keeps its 30, so the second element is the sole
                        // difference.
                        v.seqBound = {30, 201};
                    },
                    id::kEvenLimit, "Up Boundary: 201"}));

// ---- firmware box ------------------------------------------------------------

class FirmwareBox : public DisplayFixture {
protected:
    // Reads the stamp at the box's centre, (430 + 65, 190 + 15) = (495, 205). This is the text now
    // on the window, which may be older than the last display call.
    std::string BoxText() { return TextAt(430, 190, 130, 30); }
    // Counts recorded draws and not pixels, so redrawing the same text is noticed too. The count
    // runs from the last time the calls were cleared.
    int FirmwareDraws() {
        int n = 0;
        for (const auto& c : stamping.calls) n += c.text.find("FW ver") != std::string::npos;
        return n;
    }
};

TEST_F(FirmwareBox, TextOfTheVersionWord) {
    struct Case {
        const char* name;
        bool answered;  // the firmware read answered with major.minor
        std::uint8_t major, minor;
        bool closed;  // the link closed before the display call
        const char* text;
    };
    // Major and minor are printed as decimal numbers without padding. The last case has a version
    // answered and then loses the link, and the dash must win over the known version.
    const Case cases[] = {{"1.2", true, 1, 2, false, "   FW ver : 1.2   "},
                          {"26.15", true, 26, 15, false, "   FW ver : 26.15   "},
                          {"unanswered", false, 0, 0, false, "   FW ver : -   "},
                          {"link closed", true, 1, 2, true, "   FW ver : -   "}};
    for (const Case& c : cases) {
        // Each case builds a new dialog, so the unforced refresh below is its first and draws the
        // box.
        auto& d = Linked();
        if (c.answered) FirmwareReply(c.major, c.minor);
        if (c.closed) d.CloseLink();
        d.RefreshDisplay(false, 0, 0);
        EXPECT_EQ(BoxText(), c.text) << c.name;
        ASSERT_FALSE(stamping.calls.empty());
        // This relies on the firmware box being the first text a display call draws. The assertion
        // above keeps front() off an empty vector.
        const auto& call = stamping.calls.front();
        EXPECT_EQ(call.pointTenths, 110);
        EXPECT_EQ(call.colour, palette::kBlack);
        EXPECT_EQ(call.background, std::optional<Rgb>(palette::kWhite));
        // The box covers x 430 to 559 and y 190 to 219, as 430 + 130 - 1 = 559 and 190 + 30 - 1 =
        // 219. Opposite corners show the black frame, (432, 192) the white inside, and x = 560 the
        // window background just past the edge.
        EXPECT_EQ(WindowPixel(430, 190), palette::kBlack);
        EXPECT_EQ(WindowPixel(559, 219), palette::kBlack);
        EXPECT_EQ(WindowPixel(432, 192), palette::kWhite);
        EXPECT_EQ(WindowPixel(560, 205), MakeRgb(0xF0, 0xF0, 0xF0));
        stamping.calls.clear();
    }
}

TEST_F(FirmwareBox, RedrawnOnVersionChangeOrForceOnly) {
    auto& d = Linked();
    d.RefreshDisplay(false, 0, 0);  // the first call always draws
    EXPECT_EQ(FirmwareDraws(), 1);
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(FirmwareDraws(), 1);
    FirmwareReply(1, 2);
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(FirmwareDraws(), 2);
    EXPECT_EQ(BoxText(), "   FW ver : 1.2   ");
    // The link closes: the box keeps the version until a repaint.
    d.CloseLink();
    d.RefreshDisplay(false, 0, 0);
    // Closing the link alone triggers no redraw, so the count stays at 2 and the old text remains.
    EXPECT_EQ(FirmwareDraws(), 2);
    EXPECT_EQ(BoxText(), "   FW ver : 1.2   ");
    d.RefreshDisplay(true, 0, 0);
    EXPECT_EQ(BoxText(), "   FW ver : -   ");
}

TEST_F(DisplayFixture, BoxFontShrinksWithTheVerticalScale) {
    struct Case {
        double scaleY;
        int pointTenths;
    };
    // The size is 160 divided by the scale with the fraction dropped: 160 / 1.5 = 106.67 gives
    // 106, where rounding would give 107. Below scale 1 the font grows, as 160 / 0.985 = 162.4
    // gives 162.
    for (Case c : {Case{1.0, 160}, Case{0.985, 162}, Case{1.5, 106}, Case{1.97, 81}}) {
        // Set before Linked, because the dialog receives the options when it is constructed.
        options.dpiY = 120;
        auto& d = Linked();
        d.SetScale(d.ScaleX(), c.scaleY);
        stamping.calls.clear();
        d.RefreshDisplay(false, 0, 0);
        int boxes = 0;
        for (const auto& call : stamping.calls) {
            // The firmware text has its own size and a white background, so it would fail the
            // checks meant for the other boxes.
            if (call.text.find("FW ver") != std::string::npos) continue;
            ++boxes;
            EXPECT_EQ(call.pointTenths, c.pointTenths) << call.text;
            EXPECT_EQ(call.dpiY, 120.0);
            EXPECT_FALSE(call.background.has_value());
        }
        // Without this the test would pass if no box text were drawn at all.
        EXPECT_GT(boxes, 0);
    }
}

// ---- real glyphs ---------------------------------------------------------------

TEST(QtText, UsesARealSansSerifFamily) {
    // The result depends on the fonts installed: where Qt resolves to another family, this fails.
    EXPECT_EQ(QtTextRenderer::ResolvedFamily(), "DejaVu Sans");
}

TEST_F(DisplayFixture, QtTextPutsGlyphsInTheBoxesAndTheFirmwareBox) {
    QtTextRenderer qt;
    auto& d = Linked(&qt);
    FirmwareReply(1, 2);
    d.RefreshDisplay(true, 0, 0);
    // Counts matching pixels inside a rectangle, leaving out its outermost ring so that a dark
    // frame there is not taken for text.
    const auto count = [&](int left, int top, int w, int h, auto pred) {
        int n = 0;
        for (int y = top + 1; y < top + h - 1; ++y) {
            for (int x = left + 1; x < left + w - 1; ++x) n += pred(WindowPixel(x, y));
        }
        return n;
    };
    // Both outer colour bytes must be low. Yellow has a low blue but a high red, so testing one
    // byte alone could take the button's background for text. The middle byte is not looked at.
    const auto dark = [](Rgb p) { return (p & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60; };
    // Black text on white in the firmware box; black on yellow in "Calibrate...".
    EXPECT_GT(count(430, 190, 130, 30, dark), 20);
    // The thresholds are loose lower bounds, since the exact number of dark pixels depends on how
    // the font is rasterised.
    EXPECT_GT(count(305, 317, 180, 28, dark), 20);
    // White "1" on the tile of gear 1.
    EXPECT_GT(count(310, 40, 50, 50, [](Rgb p) { return p == palette::kWhite; }), 5);
}

}  // namespace
}  // namespace korvex::testing
