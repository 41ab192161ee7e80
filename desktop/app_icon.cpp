#include "desktop/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace korvex::qtwin {

namespace {

// Drawn on a 64 x 64 grid, scaled to the pixmap.
QPixmap DrawIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x2a, 0x36));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    // The gate: three vertical slots joined by the neutral lane, and R.
    QPen gate(QColor(0x30, 0xd0, 0x30), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(gate);
    p.setBrush(Qt::NoBrush);
    for (int x : {16, 28, 40, 52}) p.drawLine(QPointF(x, 14), QPointF(x, 50));
    p.drawLine(QPointF(16, 32), QPointF(52, 32));
    // The knob on gear 1.
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 2));
    p.setBrush(QColor(0xef, 0xde, 0x23));
    p.drawEllipse(QPointF(16, 14), 6.5, 6.5);
    return pm;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(DrawIcon(s));
    return icon;
}

}  // namespace korvex::qtwin
