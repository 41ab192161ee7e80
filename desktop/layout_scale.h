#pragma once
// The scale the window is laid out for: --scale or the screen's DPI, made
// smaller when the window would not fit the screen. Pure arithmetic, shared
// by the Qt and the Win32 window.
#include <functional>
#include <optional>
#include <string>

namespace korvex::qtwin {

// The largest scale, from the one asked for down in steps of 0.05 (not
// below 0.5), whose window with its frame fits into available (window
// coordinates); extraWidth, when given, is the width of what sits beside
// the dialog at a scale. The scale asked for when it fits or nothing is
// known.
double FitScale(double requested, int availableWidth, int availableHeight,
                const std::function<int(double)>& extraWidth = {});

// How the window's size was asked for, and the screen it must fit.
struct ScaleRequest {
    std::optional<double> scale;  // --scale; nullopt: the screen's DPI
    unsigned screenDpiX = 96, screenDpiY = 96;
    double pixelRatio = 1.0;
    std::string qtScaleFactor;                    // QT_SCALE_FACTOR as set, empty if not
    int availableWidth = 0, availableHeight = 0;  // window coordinates; 0: unknown
    std::function<int(double)> extraWidth;        // see FitScale
};

struct LayoutScale {
    unsigned dpiX = 96, dpiY = 96;  // the layout's DPI
    std::string warning;            // one line when the size had to be fitted
};

// The layout's DPI: --scale x 96, else the screen's, made smaller when the
// window would not fit the screen, with a warning that names how the size
// was asked for.
LayoutScale FitLayoutScale(const ScaleRequest& request);

}  // namespace korvex::qtwin
