#pragma once
// The map as the window shows it: the bitmap of the trace map's cells with
// the overlays of the call on top. Both are kept from call to call, so a call
// rebuilds only the cells that changed, takes back off only the overlays that
// moved (the cross-hair always does; the lines and the frame seldom), and can
// tell the window which areas of the map differ from the last call.
#include <cstdint>
#include <vector>

#include "display/overlays.h"
#include "display/trace_map.h"
#include "platform/pixel_surface.h"

namespace korvex {

class MapView {
public:
    struct CrossHair {
        int lastX = 0, lastY = 0;
        Rgb pen = 0;
        std::uint32_t angleClock = 0;
    };

    // The canvas becomes the map bitmap of the cells with the lines, the
    // frame and the cross-hair drawn on it, exactly as drawing it afresh
    // would give.
    void Update(TraceMap& map, const overlay::Inputs& in, const CrossHair& cross);
    const PixelSurface& Canvas() const { return m_canvas; }
    // The areas of the canvas that may differ from the last Update's; null
    // when it was drawn whole.
    const std::vector<canvas::Rect>* Changed() const { return m_whole ? nullptr : &m_changed; }
    // The next Update draws everything afresh.
    void Forget() { m_valid = false; }

private:
    void Restore(canvas::Rect area);

    PixelSurface m_cells;               // the bitmap of the cells alone
    PixelSurface m_canvas;              // cells and overlays
    overlay::Strokes m_lines, m_cross;  // overlays on the canvas
    overlay::Strokes m_newLines, m_newCross;
    std::vector<canvas::Rect> m_changed;  // where the canvas changed in this call
    bool m_valid = false;
    bool m_whole = true;
};

}  // namespace korvex
