#pragma once
// Where the panel's elements lie, in panel pixels (the scale factors apply
// on drawing): the one account the drawing, the blanking and the places
// handed to other toolkits all read.
namespace korvex::panel::geometry {

constexpr int kMapLeft = 20, kMapTop = 27, kMapSize = 256;
// The gate tiles' size; where each lies is gates::TilePlace.
constexpr int kTileSize = 50;
// The three step boxes: calibration, test, fine-tune.
constexpr int kBoxLeft = 305, kBoxWidth = 180, kBoxHeight = 28;
constexpr int kBoxTops[] = {317, 353, 389};
constexpr int kFirmwareLeft = 430, kFirmwareTop = 190, kFirmwareRight = 560, kFirmwareBottom = 220;
constexpr int kPictureLeft = 590;
constexpr int kPictureTops[] = {17, 120, 223};

}  // namespace korvex::panel::geometry
