// Fine-tune keys on the calibrator alone: the sequential calibration made by
// status reports, the step rules at its fine-tune, then keys -> what they
// ask and the lines they move.
#include <gtest/gtest.h>

#include <ostream>

#include "calibration/step_word.h"
#include "core/calibrator_fixture.h"

namespace korvex::testing {
namespace {

struct Press {
    TuneKey key;
    bool shift = false;
};

struct KeyCase {
    const char* name;
    bool inFineTune;
    std::vector<Press> keys;
    bool lastTaken;
    std::vector<std::string> lastEffects;
    CalibrationValues::Bounds bounds;  // down, up; measured as 168, 72
    int selected;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class TuneKeys : public CalibratorFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TuneKeys, MoveTheLinesUnderTheirRules) {
    const KeyCase& c = GetParam();
    CalibrateSequential();
    if (c.inFineTune) cal.SetStepSeq(STEP_SEQ_FINE_TUNE, true);
    Calibrator::TuneKeyOutcome out;
    for (const Press& p : c.keys) out = cal.OnTuneKey(p.key, p.shift);
    EXPECT_EQ(out.taken, c.lastTaken);
    EXPECT_EQ(Described(out.effects), c.lastEffects);
    EXPECT_EQ(cal.Values().SeqBound(), c.bounds);
    EXPECT_EQ(cal.TuneEditor().SelectedLine(), c.selected);
    // A line moved is an edit still to be applied.
    EXPECT_EQ(cal.TuneEditor().Edited(), c.bounds != (CalibrationValues::Bounds{168, 72}));
}

const std::vector<Press> kShiftLeftNine(9, Press{TuneKey::Left, true});

std::vector<Press> Then(std::vector<Press> first, const std::vector<Press>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Sequential, TuneKeys,
    ::testing::Values(
        KeyCase{
            "OutsideTheFineTuneTheKeyGoesOn", false, {{TuneKey::Tab}}, false, {}, {168, 72}, -1},
        KeyCase{"TabSelectsTheFirstLine", true, {{TuneKey::Tab}}, true, {}, {168, 72}, 0},
        // The sequential lines stand upright (x = 275 - value): left raises.
        KeyCase{"LeftRaisesTheSelectedLine",
                true,
                {{TuneKey::Tab}, {TuneKey::Left}},
                true,
                {},
                {169, 72},
                0},
        KeyCase{"ShiftMovesByTen",
                true,
                {{TuneKey::Tab}, {TuneKey::Right, true}},
                true,
                {},
                {158, 72},
                0},
        KeyCase{
            "AnUpArrowMovesNothing", true, {{TuneKey::Tab}, {TuneKey::Up}}, true, {}, {168, 72}, 0},
        // The up boundary stays 10 below the down one.
        KeyCase{"TheUpLineStopsShortOfTheDownLine",
                true,
                Then({{TuneKey::Tab}, {TuneKey::Tab}}, kShiftLeftNine),
                true,
                {},
                {168, 158},
                1},
        KeyCase{"TabPastTheLastLineLeavesTheLines",
                true,
                {{TuneKey::Tab}, {TuneKey::Tab}, {TuneKey::Tab}},
                false,
                {},
                {168, 72},
                -1},
        KeyCase{"EscapeDropsTheSelection",
                true,
                {{TuneKey::Tab}, {TuneKey::Escape}},
                true,
                {},
                {168, 72},
                -1},
        KeyCase{
            "EnterPressesApply", true, {{TuneKey::Enter}}, true, {"press apply"}, {168, 72}, -1}));

}  // namespace
}  // namespace korvex::testing
