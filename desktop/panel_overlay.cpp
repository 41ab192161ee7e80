/*
 * Paints parts of a shared pixel surface into opaque child widgets and into a transparent layer.
 * SetPlaces turns surface rectangles into pieces rounded inwards, while the layer draws the same
 * rectangles unrounded, which covers their fractional edges. Both kinds of widget hold the surface
 * by reference, so it must outlive them, and read its pixels afresh at each paint.
 */
#include "desktop/panel_overlay.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace korvex::qtwin {

namespace {

// Wraps the surface's memory without copying it, so the image must not outlive that buffer.
QImage SurfaceImage(const PixelSurface& surface) {
    return QImage(reinterpret_cast<const uchar*>(surface.Data()), surface.Width(), surface.Height(),
                  surface.Width() * 4, QImage::Format_RGB32);
}

}  // namespace

void PaintSurface(QWidget& widget, const PixelSurface& surface, double ratio, QPoint at,
                  const QRegion& region) {
    if (surface.Width() == 0) return;
    const QImage image = SurfaceImage(surface);
    QPainter p(&widget);
    for (const QRect& r : region) {
        const QRect w = r.translated(at);
        // The target is in widget coordinates, the source in surface pixels: at ratio 1.5, x 4 in
        // a piece at 7 reads from 11 * 1.5 = 16.5.
        p.drawImage(QRectF(r), image,
                    QRectF(w.x() * ratio, w.y() * ratio, w.width() * ratio, w.height() * ratio));
    }
}

PanelPiece::PanelPiece(QWidget* window, const PixelSurface& surface, double ratio,
                       BeforePaint beforePaint)
    : QWidget(window), m_surface(surface), m_ratio(ratio), m_beforePaint(std::move(beforePaint)) {
    // Opaque: what lies beneath is neither painted nor needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void PanelPiece::paintEvent(QPaintEvent* event) {
    if (m_beforePaint) m_beforePaint(event->region().translated(pos()));
    PaintSurface(*this, m_surface, m_ratio, pos(), event->region());
}

PanelOverlay::PanelOverlay(QWidget* parent, const PixelSurface& surface, double ratio,
                           PanelPiece::BeforePaint beforePiecePaint)
    : QWidget(parent),
      m_surface(surface),
      m_ratio(ratio),
      m_beforePiecePaint(std::move(beforePiecePaint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void PanelOverlay::SetPlaces(std::vector<QRect> places) {
    m_places = std::move(places);
    // The pieces are children of the window, not of this overlay; deleting them also takes them
    // off the window.
    for (PanelPiece* piece : m_pieces) delete piece;
    m_pieces.clear();
    QWidget* window = parentWidget();
    for (const QRect& place : m_places) {
        // The window pixels wholly inside the place.
        const int left = static_cast<int>(std::ceil(place.left() / m_ratio));
        const int top = static_cast<int>(std::ceil(place.top() / m_ratio));
        // right() is the last pixel inside, hence the + 1: at ratio 1.5 a place from 10 to 39
        // gives left 7 (6.67 up) and right 26 (26.67 down).
        const int right = static_cast<int>(std::floor((place.right() + 1) / m_ratio));
        const int bottom = static_cast<int>(std::floor((place.bottom() + 1) / m_ratio));
        // A place without one whole window pixel gets no piece, so there can be fewer pieces than
        // places.
        if (!window || right <= left || bottom <= top) continue;
        auto* piece = new PanelPiece(window, m_surface, m_ratio, m_beforePiecePaint);
        piece->setGeometry(left, top, right - left, bottom - top);
        piece->show();
        m_pieces.push_back(piece);
    }
    update();
}

void PanelOverlay::paintEvent(QPaintEvent* event) {
    if (m_places.empty() || m_surface.Width() == 0) return;
    QImage image = SurfaceImage(m_surface);
    image.setDevicePixelRatio(m_ratio);
    QPainter p(this);
    const QRect dirty = event->rect();
    for (const QRect& place : m_places) {
        // Window coordinates of the place, rounded outwards.
        const QRectF shown(place.left() / m_ratio, place.top() / m_ratio, place.width() / m_ratio,
                           place.height() / m_ratio);
        if (!shown.toAlignedRect().intersects(dirty)) continue;
        p.drawImage(shown, image, QRectF(place));
    }
}

}  // namespace korvex::qtwin
