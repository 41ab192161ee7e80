#pragma once
// The drawn panels over the window's own controls. Qt paints child widgets
// after their parent, so the group boxes would cross the map and the step
// boxes; the panel places of the client surface are painted once more on
// top of the controls.
//
// Each place gets an opaque piece, a child of the window above every
// control: Qt then repaints a change inside a place with that piece alone,
// not with the window, the group box and the controls beneath it (which a
// transparent layer over the whole window would cost on every tick). A
// piece covers the whole window pixels inside its place; where a place's
// edge falls inside a window pixel (fractional pixel ratios) the rest is
// painted by the transparent overlay under the pieces. None of them takes
// mouse input.
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/pixel_surface.h"

namespace korvex::qtwin {

// Paints the surface's pixels (device pixels, ratio per window coordinate)
// under region, given in widget coordinates of a widget whose top-left
// corner lies at `at` in the window: what the window itself paints there.
void PaintSurface(QWidget& widget, const PixelSurface& surface, double ratio, QPoint at,
                  const QRegion& region);

class PanelPiece final : public QWidget {
    Q_OBJECT
public:
    // beforePaint gets the region about to be painted, in window
    // coordinates.
    using BeforePaint = std::function<void(const QRegion&)>;
    PanelPiece(QWidget* window, const PixelSurface& surface, double ratio, BeforePaint beforePaint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PixelSurface& m_surface;
    double m_ratio;
    BeforePaint m_beforePaint;
};

class PanelOverlay final : public QWidget {
    Q_OBJECT
public:
    // surface is the window's client surface, in device pixels; ratio is
    // device pixels per window coordinate. beforePiecePaint runs at the
    // start of every paint of a piece.
    PanelOverlay(QWidget* parent, const PixelSurface& surface, double ratio,
                 PanelPiece::BeforePaint beforePiecePaint = {});
    // The places to paint, in surface pixels. Makes the pieces, above
    // everything the parent holds so far.
    void SetPlaces(std::vector<QRect> places);
    const std::vector<QRect>& Places() const { return m_places; }
    const std::vector<PanelPiece*>& Pieces() const { return m_pieces; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PixelSurface& m_surface;
    double m_ratio;
    PanelPiece::BeforePaint m_beforePiecePaint;
    std::vector<QRect> m_places;
    std::vector<PanelPiece*> m_pieces;
};

}  // namespace korvex::qtwin
