/*
 * Works out the DPI the window is laid out for and shrinks it to the screen. FitLayoutScale turns
 * the request into one scale and a phrase saying where it came from, then has FitScale try it and
 * smaller ones. The phrase is used only if the scale had to change, in the warning.
 */
#include "desktop/layout_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/dialog_units.h"
#include "i18n/translate.h"

namespace korvex::qtwin {

double FitScale(double requested, int availableWidth, int availableHeight,
                const std::function<int(double)>& extraWidth) {
    if (availableWidth <= 0 || availableHeight <= 0) return requested;
    double scale = requested;
    for (;;) {
        const unsigned dpi = static_cast<unsigned>(std::lround(96.0 * scale));
        const BaseUnits base = BaseUnitsForDpi(dpi, dpi);
        const FrameOffset frame = FrameOffsetForDpi(dpi, dpi);
        const int w = DluToPixelsX(res::kDialogWidthDlu, base) + 2 * frame.left +
                      (extraWidth ? extraWidth(scale) : 0);
        // The bottom border is counted as wide as the left one.
        const int h = DluToPixelsY(res::kDialogHeightDlu, base) + frame.top + frame.left;
        // At 0.5 or less the search ends even if the window is still too large.
        if ((w <= availableWidth && h <= availableHeight) || scale <= 0.5) return scale;
        // Snaps to multiples of 0.05: 1.33 becomes 1.28, then 25.6 rounds to 26 and gives 1.30;
        // the next step is 1.25.
        scale = std::max(0.5, std::round((scale - 0.05) * 20.0) / 20.0);
    }
}

LayoutScale FitLayoutScale(const ScaleRequest& request) {
    LayoutScale result;
    double asked = 0;
    std::string how;
    char text[160];
    if (request.scale) {
        asked = *request.scale;
        std::snprintf(text, sizeof text, "--scale %g", asked);
        how = text;
        result.dpiX = result.dpiY = static_cast<unsigned>(std::lround(96.0 * asked));
    } else {
        // The larger axis decides: 96 by 144 DPI asks for 1.5.
        asked = std::max(request.screenDpiX, request.screenDpiY) / 96.0;
        result.dpiX = request.screenDpiX;
        result.dpiY = request.screenDpiY;
        if (!request.qtScaleFactor.empty()) {
            how = "QT_SCALE_FACTOR=" + request.qtScaleFactor;
        } else {
            // TRANSLATORS: what asked for the size, as in "%s makes the window larger ...".
            how = i18n::Format(i18n::Tr(N_("the screen's %u DPI")),
                               std::max(request.screenDpiX, request.screenDpiY));
        }
    }
    const double fitted =
        FitScale(asked, request.availableWidth, request.availableHeight, request.extraWidth);
    // FitScale returns its argument unchanged when it fits, so the exact comparison works, and
    // differing X and Y DPI are kept.
    if (fitted == asked) return result;
    result.dpiX = result.dpiY = static_cast<unsigned>(std::lround(96.0 * fitted));
    result.warning =
        "korvex-tool: " +
        i18n::Format(i18n::Tr(N_("%s makes the window larger than the screen (%d x %d); using "
                                 "--scale %g")),
                     how.c_str(), request.availableWidth, request.availableHeight, fitted);
    return result;
}

}  // namespace korvex::qtwin
