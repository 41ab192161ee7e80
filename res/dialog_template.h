/*
 * Describes the main dialog as compile-time data: one table row per control with its kind,
 * caption, rectangle and starting state, beside the dialog's size and titles. The named ids and
 * the table are tied only by equal numbers, since the rows spell their ids as literals, so a
 * renumbering has to be made in both places. Row order carries meaning of its own and does not
 * follow the ids: 1018 and 1019 come before 1015.
 */
#pragma once
#include <array>
#include <string_view>

#include "i18n/translate.h"

// Dialog template 102: the main dialog's controls in template order (which is
// also the tab order), in dialog units of an 8-point sans-serif dialog font.
namespace korvex::res {

enum class ControlKind {
    PushButton,
    StaticText,
    GroupBox,
    EditBox,
    PushLikeCheckBox,
    // Its caption holds a '\n', and its row is 20 units high where the one-line texts have 10.
    StaticTextTwoLines,
};

// Rows fill these fields by position, so swapping two of the ints or two of the bools still
// compiles and silently changes the layout.
struct ControlTemplate {
    // Three rows share -1, so it cannot pick out a single control.
    int id;  // -1 for controls without an id
    ControlKind kind;
    // A view that owns nothing: the text must outlive the table, as string literals do.
    std::string_view caption;
    int x, y, width, height;  // dialog units
    bool visible;
    // Starting state only: Adjust, ReTest, Analog Mode and Apply begin disabled.
    bool enabled;
    // True for the buttons, the check box and the edit box, false for texts and group boxes.
    bool tabStop;
};

namespace id {
constexpr int kReadRegisters = 1000;
constexpr int kGain = 1001;
constexpr int kOddLimit = 1002;
constexpr int kBoundary13 = 1003;
constexpr int kBoundary35 = 1004;
constexpr int kBoundary57 = 1005;
constexpr int kEvenLimit = 1006;
constexpr int kBoundary24 = 1007;
constexpr int kBoundary46 = 1008;
constexpr int kBoundary6R = 1009;
constexpr int kCalibrateCount = 1010;
constexpr int kAdjust = 1011;
constexpr int kReTest = 1012;
constexpr int kApply = 1013;
// The numbering has gaps: no row uses 1014 or 1016.
constexpr int kSerialEdit = 1015;
constexpr int kAnalogMode = 1017;
constexpr int kSerialGroup = 1018;
constexpr int kStepGroup = 1019;
constexpr int kClose = 1020;
}  // namespace id

// The controls must fit inside: Close ends at 484 + 45 = 529 across, the two-line text at 268 + 20
// = 288 down.
constexpr int kDialogWidthDlu = 538;
constexpr int kDialogHeightDlu = 290;
constexpr std::string_view kTemplateCaption = "Korvex Shifter";
constexpr std::string_view kWindowTitle =
    N_("Veltrona Korvex Shifter Tool v1.0.15.0 - March 9, 2023");

// clang-format off
constexpr std::array<ControlTemplate, 22> kControls{{
    {1000, ControlKind::PushButton, N_("Read Registers"), 14, 21, 77, 17, false, true, true},
    {1001, ControlKind::StaticText, N_("Gain : n/a"), 16, 196, 57, 10, true, true, false},
    {-1, ControlKind::GroupBox, N_("Korvex Analog Axis"), 7, 7, 183, 172, true, true, false},
    {1002, ControlKind::StaticText, N_("Odd Gears Limit : n/a"), 16, 210, 81, 10, true, true, false},
    {1003, ControlKind::StaticText, N_("Boundary 1-3 : n/a"), 16, 222, 81, 10, true, true, false},
    {1004, ControlKind::StaticText, N_("Boundary 3-5 : n/a"), 16, 234, 81, 10, true, true, false},
    {1005, ControlKind::StaticText, N_("Boundary 5-7 : n/a"), 16, 245, 81, 10, true, true, false},
    {1006, ControlKind::StaticText, N_("Even Gears Limit : n/a"), 102, 210, 81, 10, true, true, false},
    {1007, ControlKind::StaticText, N_("Boundary 2-4 : n/a"), 102, 222, 81, 10, true, true, false},
    {1008, ControlKind::StaticText, N_("Boundary 4-6 : n/a"), 102, 234, 81, 10, true, true, false},
    {1009, ControlKind::StaticText, N_("Boundary 6-R : n/a"), 102, 245, 81, 10, true, true, false},
    {-1, ControlKind::GroupBox, N_("Korvex Button"), 197, 7, 183, 134, true, true, false},
    {1010, ControlKind::StaticText, "Calibrate: 0", 102, 196, 57, 10, true, true, false},
    {1011, ControlKind::PushButton, N_("Adjust"), 327, 195, 46, 17, true, false, true},
    {1012, ControlKind::PushButton, N_("ReTest"), 327, 217, 45, 17, true, false, true},
    {1018, ControlKind::GroupBox, N_("Serial Number (Exemple: 729K117Bxxxxxx)"), 197, 144, 183, 35, true, true, false},
    {1019, ControlKind::GroupBox, N_("Calibration && Test Step"), 197, 182, 183, 58, true, true, false},
    {1015, ControlKind::EditBox, "", 204, 156, 169, 15, true, true, true},
    {1017, ControlKind::PushLikeCheckBox, N_("Analog Mode"), 326, 244, 54, 16, true, false, true},
    {1013, ControlKind::PushButton, N_("Apply"), 327, 238, 45, 17, true, false, true},
    {1020, ControlKind::PushButton, N_("Close"), 484, 266, 45, 17, true, true, true},
    {-1, ControlKind::StaticTextTwoLines,
     N_("The calibration data are saved automatically inside the shifter memory after calibration.\n"
        "If you prefer to use the fine-tune data instead, make sure to click 'Apply' prior to closing the application."),
     8, 268, 400, 20, true, true, false},
}};
// clang-format on

}  // namespace korvex::res
