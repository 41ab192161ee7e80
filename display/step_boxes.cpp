// The step boxes and the gate tiles.
#include "display/gate_test.h"
#include "display/palette.h"
#include "display/panel.h"
#include "display/panel_geometry.h"
#include "i18n/translate.h"

namespace korvex::panel {
namespace {

using namespace geometry;

int RowTop(StepRow row) {
    switch (row) {
        case StepRow::Calibration:
            return kBoxTops[0];
        case StepRow::Test:
            return kBoxTops[1];
        case StepRow::FineTune:
            // Leaves the switch for the return below, which gives any other value the third row
            // too.
            break;
    }
    return kBoxTops[2];
}

}  // namespace

void StepBox(PanelPainter& p, StepRow row, Look look, std::string_view text) {
    const int top = RowTop(row);
    switch (look) {
        case Look::Idle:
            p.Box(kBoxLeft, top, kBoxWidth, kBoxHeight, palette::kIdle, palette::kBlack, text);
            break;
        case Look::Awaiting:
            p.Box(kBoxLeft, top, kBoxWidth, kBoxHeight, palette::kAwaiting, palette::kBlack, text);
            break;
        case Look::Done:
            p.Box(kBoxLeft, top, kBoxWidth, kBoxHeight, palette::kDone, palette::kWhite, text);
            break;
    }
}

void FineTuneBox(PanelPainter& p, const PanelView& v) {
    // Edited is tested before saved: a change made after a save shows the box as awaiting again,
    // even while tuneSaved is still set.
    if (v.tuneEdited) {
        StepBox(p, StepRow::FineTune, Look::Awaiting, N_("Fine-Tune"));
    } else if (v.tuneSaved) {
        StepBox(p, StepRow::FineTune, Look::Done, N_("Fine-Tune Saved"));
    } else {
        StepBox(p, StepRow::FineTune, Look::Idle, N_("Fine-Tune"));
    }
}

// Gathers all that decides how the tiles look into a key and draws only when it differs from the
// key of the last drawing. One changed brush redraws all the tiles.
void GateTiles(PanelPainter& p, const PanelView& v, Clock& clock) {
    const PanelTarget& t = p.Target();
    ShownPlaces& shown = t.resources.shown;
    GateTilesKey key;
    // With eight tiles the last two brushes keep their default value, so they cannot make two keys
    // differ.
    key.count = v.skipSeq ? 8 : gates::kCount;
    for (int i = 0; i < key.count; ++i) {
        // On for the first half of each second of the clock: 1250 leaves 250 and is on, 1700
        // leaves 700 and is off. The phase reaches the key only through the brush, so a tile that
        // does not blink causes no redraw.
        const bool blinkOn = clock.TimeGetTime() % 1000 < 500;
        key.brushes[static_cast<std::size_t>(i)] =
            gates::TileBrush(i, v.sequential, v.buttons, v.testLine, v.testProgress, blinkOn);
    }
    key.scaleX = t.scaleX;
    key.scaleY = t.scaleY;
    key.pointTenths = p.PointTenths();
    key.dpiY = t.dpiY;
    // Equals the stored version only if nothing noted in the shown places has changed since the
    // tiles were drawn.
    key.shownVersion = shown.Version();
    if (t.resources.tiles == key) return;
    for (int i = 0; i < key.count; ++i) {
        const gates::Place at = gates::TilePlace(i);
        p.Box(at.left, at.top, kTileSize, kTileSize, key.brushes[static_cast<std::size_t>(i)],
              palette::kWhite, gates::TileLabel(i));
    }
    // Read again because drawing the boxes can itself move the version on; with the value from
    // before, the next call would find a difference and draw again.
    key.shownVersion = shown.Version();
    t.resources.tiles = key;
}

}  // namespace korvex::panel
