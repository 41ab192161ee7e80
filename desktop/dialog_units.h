#pragma once
// Dialog units to pixels, and the start-up enlargement of the step group
// box. Pure arithmetic: the window applies it to its widgets.
#include "res/dialog_template.h"

namespace korvex::qtwin {

// a * b / c in 64-bit, rounded half away from zero; -1 when c is 0 (the
// rule of the Windows MulDiv that dialog templates are converted with).
int MulDiv(int a, int b, int c);

// Dialog base units: average character width and height of the dialog
// font. 6 x 13 for the 8-point dialog font at 96 DPI; scaled with the DPI so
// the panels, drawn in pixels times the DPI factors, stay in place over the
// group boxes.
struct BaseUnits {
    double x = 6.0;
    double y = 13.0;
};
BaseUnits BaseUnitsForDpi(unsigned dpiX, unsigned dpiY);

// One coordinate or extent: x or width = v * base.x / 4, y or height =
// v * base.y / 8, rounded half away from zero (each converted on its own).
int DluToPixelsX(int v, BaseUnits base);
int DluToPixelsY(int v, BaseUnits base);

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

PixelRect ControlRect(const res::ControlTemplate& c, BaseUnits base);

// The dialog's frame around its client area: left border width, and top
// border plus caption height. The layout was made on a frame of 8 and 31
// pixels at 96 DPI; they scale with the DPI.
struct FrameOffset {
    int left = 8;
    int top = 31;
};
FrameOffset FrameOffsetForDpi(unsigned dpiX, unsigned dpiY);

// Group box 1019 at start: gap = top of ReTest - bottom of Adjust; the box's
// rectangle taken in screen coordinates while the dialog sits at the screen
// origin (client rectangle moved by the frame) grows one gap down and three
// gaps up, and is used as client coordinates as it stands. The box thereby
// keeps its top within a few pixels and reaches below the Apply button.
PixelRect EnlargedStepGroupRect(const PixelRect& group, const PixelRect& adjust,
                                const PixelRect& reTest, FrameOffset frame);

}  // namespace korvex::qtwin
