/*
 * Lists where the panel's elements lie in window pixels and describes each in words. PanelPlaces
 * builds the rectangles from the shared geometry and the two scale factors, tagging each with a
 * kind and an index. A caller hands such a place to PlaceName for its name and to PlaceState for
 * its condition, which is worked out afresh from the PanelView. Nothing is kept between calls.
 */
#include "display/panel_places.h"

#include <cstdio>

#include "display/gate_test.h"
#include "display/panel_geometry.h"
#include "i18n/translate.h"
#include "res/step_pictures.h"

namespace korvex::panel {

using namespace geometry;

namespace {
// Position and size are scaled apart, as the drawing does.
canvas::Rect At(int left, int top, int w, int h, double sx, double sy) {
    const auto X = [&](int v) { return canvas::Scale(v, sx); };
    const auto Y = [&](int v) { return canvas::Scale(v, sy); };
    // The right edge is the scaled left plus the scaled width; scaling left + w in one go could
    // round to a different pixel.
    return canvas::Rect{X(left), Y(top), X(left) + X(w), Y(top) + Y(h)};
}
}  // namespace

canvas::Rect StepPicturePlace(int index, double sx, double sy) {
    // The index is not checked: it must be 0 to 2, the entries of kPictureTops.
    return At(kPictureLeft, kPictureTops[index], res::kTileWidth, res::kTileHeight, sx, sy);
}

std::vector<Place> PanelPlaces(double sx, double sy) {
    const auto X = [&](int v) { return canvas::Scale(v, sx); };
    const auto Y = [&](int v) { return canvas::Scale(v, sy); };
    const auto at = [&](int left, int top, int w, int h) { return At(left, top, w, h, sx, sy); };
    std::vector<Place> places;
    places.push_back({PlaceKind::Map, 0, at(kMapLeft, kMapTop, kMapSize, kMapSize)});
    for (int i = 0; i < gates::kCount; ++i) {
        const gates::Place p = gates::TilePlace(i);
        places.push_back({PlaceKind::GateTile, i, at(p.left, p.top, kTileSize, kTileSize)});
    }
    places.push_back(
        {PlaceKind::CalibrationBox, 0, at(kBoxLeft, kBoxTops[0], kBoxWidth, kBoxHeight)});
    places.push_back({PlaceKind::TestBox, 0, at(kBoxLeft, kBoxTops[1], kBoxWidth, kBoxHeight)});
    places.push_back({PlaceKind::FineTuneBox, 0, at(kBoxLeft, kBoxTops[2], kBoxWidth, kBoxHeight)});
    // This box is given by its edges, not by a size, so both corners are scaled as positions,
    // matching FirmwareBox.
    places.push_back({PlaceKind::Firmware,
                      0,
                      {X(kFirmwareLeft), Y(kFirmwareTop), X(kFirmwareRight), Y(kFirmwareBottom)}});
    for (int t = 0; t < 3; ++t) {
        places.push_back({PlaceKind::StepPicture, t, StepPicturePlace(t, sx, sy)});
    }
    return places;
}

std::string PlaceName(const Place& place) {
    switch (place.kind) {
        case PlaceKind::Map:
            return N_("Lever map");
        case PlaceKind::GateTile:
            return std::string("Gate ") + gates::TileLabel(place.index);
        case PlaceKind::CalibrationBox:
            return N_("Calibration step");
        case PlaceKind::TestBox:
            return N_("Test step");
        case PlaceKind::FineTuneBox:
            return N_("Fine-tune step");
        case PlaceKind::Firmware:
            return N_("Firmware version");
        case PlaceKind::StepPicture:
            return "Step picture " + std::to_string(place.index + 1);
    }
    return {};
}

std::string PlaceState(const PanelView& v, const Place& place) {
    const bool sequential = v.sequential;
    switch (place.kind) {
        case PlaceKind::Map: {
            char text[64];
            std::snprintf(text, sizeof text, N_("lever at %d, %d"), v.lastX, v.lastY);
            // The returned string copies the text before the local buffer goes away.
            return v.linkOpen ? text : N_("empty");
        }
        case PlaceKind::GateTile: {
            const int g = place.index;
            // Tested before the mode, so a passed gate reads as passed even when it belongs to the
            // other mode. Gates 0 to 7 are H8, those from 8 up sequential.
            if (v.testLine[static_cast<std::size_t>(g)] >= 2) return N_("passed");
            if ((sequential && g < 8) || (!sequential && g >= 8)) return N_("other mode");
            return g == v.testProgress ? N_("engage it now") : N_("not yet passed");
        }
        case PlaceKind::CalibrationBox:
            if (sequential ? v.seqBound[0] != 0 : v.calibSamples == 8) return N_("done");
            return N_("calibrating");
        case PlaceKind::TestBox:
            // Progress must go past the mode's last gate: in sequential mode 9 is still not done,
            // 10 is.
            return v.testProgress > (sequential ? 9 : 7) ? N_("done") : N_("not done");
        case PlaceKind::FineTuneBox:
            // Unapplied edits outrank an earlier save.
            if (v.tuneEdited) return N_("edited, not applied");
            return v.tuneSaved ? N_("saved") : N_("not edited");
        case PlaceKind::Firmware:
            if (v.firmwareVersion < 0 || !v.linkOpen) return N_("not known");
            // Major number in bits 8 to 15, minor in the low byte: 0x020A reads 2.10.
            return std::to_string((v.firmwareVersion >> 8) & 0xFF) + "." +
                   std::to_string(v.firmwareVersion & 0xFF);
        // Pictures have no state, so the result is an empty string.
        case PlaceKind::StepPicture:
            break;
    }
    return {};
}

}  // namespace korvex::panel
