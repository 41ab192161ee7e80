#include "desktop/panel_overlay.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace korvex::qtwin {

PanelOverlay::PanelOverlay(QWidget* parent, const PixelSurface& surface, double ratio)
    : QWidget(parent), m_surface(surface), m_ratio(ratio) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void PanelOverlay::SetPlaces(std::vector<QRect> places) {
    m_places = std::move(places);
    update();
}

void PanelOverlay::paintEvent(QPaintEvent* event) {
    if (m_places.empty() || m_surface.Width() == 0) return;
    QImage image(reinterpret_cast<const uchar*>(m_surface.Data()), m_surface.Width(),
                 m_surface.Height(), m_surface.Width() * 4, QImage::Format_RGB32);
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
