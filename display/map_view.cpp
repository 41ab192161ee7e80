#include "display/map_view.h"

#include <algorithm>
#include <utility>

#include "display/map_bitmap.h"
#include "platform/canvas.h"

namespace korvex {

namespace {
constexpr int kSize = TraceMap::kSize;
constexpr canvas::Rect kWhole{0, 0, kSize, kSize};
}  // namespace

void MapView::Restore(canvas::Rect area) {
    canvas::StretchCopy(m_cells, kWhole, m_canvas, kWhole, canvas::Intersection(area, kWhole));
}

void MapView::Update(TraceMap& map, const overlay::Inputs& in, const CrossHair& cross) {
    m_newLines.clear();
    m_newCross.clear();
    overlay::LinesAndFrame(in, m_newLines);
    overlay::CrossHair(cross.lastX, cross.lastY, cross.pen, cross.angleClock, m_newCross);

    const TraceMap::Area cells = map.TakeChangedArea();
    if (!m_valid || m_canvas.Width() != kSize) {
        if (m_cells.Width() != kSize) m_cells = PixelSurface(kSize, kSize);
        if (m_canvas.Width() != kSize) m_canvas = PixelSurface(kSize, kSize);
        BuildMapBitmap(map.Data(), m_cells);
        std::copy_n(m_cells.Data(), kSize * kSize, m_canvas.Data());
        overlay::Draw(m_canvas, m_newLines);
        overlay::Draw(m_canvas, m_newCross);
        m_whole = true;
        m_valid = true;
    } else {
        // Back to the bare cells where a cell changed, where the last
        // cross-hair lay, and where the last lines and frame lay when they
        // are not drawn the same again. Everywhere else the canvas holds the
        // cells with the same lines and frame as this call draws, so those
        // are drawn again only over the areas taken back.
        m_changed.clear();
        if (!cells.Empty()) {
            BuildMapBitmap(map.Data(), cells, m_cells);
            overlay::AddArea(BitmapAreaOf(cells), m_changed);
        }
        const bool sameLines = m_newLines == m_lines;
        if (!sameLines) overlay::AddAreas(m_lines, m_changed);
        overlay::AddBounds(m_cross, m_changed);
        for (const canvas::Rect& r : m_changed) Restore(r);
        if (sameLines) {
            for (const canvas::Rect& r : m_changed) overlay::Draw(m_canvas, m_newLines, r);
        } else {
            overlay::Draw(m_canvas, m_newLines);
        }
        overlay::Draw(m_canvas, m_newCross);
        if (!sameLines) overlay::AddAreas(m_newLines, m_changed);
        overlay::AddBounds(m_newCross, m_changed);
        m_whole = false;
    }
    std::swap(m_lines, m_newLines);
    std::swap(m_cross, m_newCross);
}

}  // namespace korvex
