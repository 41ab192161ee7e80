/*
 * Draws text with Qt directly into the memory of a pixel surface. Measuring and drawing both go
 * through TextFont and Shown, so the width reported is for the same face, size and text that get
 * drawn.
 */
#include "qt_text/qt_text_renderer.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>

namespace korvex {
namespace {

// 160 tenths at 96 dpi is 16 * 96 / 72 = 21.33, rounded to 21 pixels. The floor of 1 is there
// because Qt takes only sizes above 0.
QFont TextFont(int pointTenths, double dpiY) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Character height in pixels from the point size and the screen DPI.
    font.setPixelSize(std::max(1, static_cast<int>(pointTenths / 10.0 * dpiY / 72.0 + 0.5)));
    return font;
}

QString Shown(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Pairs are replaced from left to right: "&&&&" shows as "&&", and a single & stays.
    s.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return s;
}

}  // namespace

int QtTextRenderer::TextWidth(std::string_view text, int pointTenths, double dpiY) {
    return QFontMetrics(TextFont(pointTenths, dpiY)).horizontalAdvance(Shown(text));
}

void QtTextRenderer::DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                              int pointTenths, double dpiY, Rgb color,
                              std::optional<Rgb> background) {
    if (surface.Width() <= 0 || surface.Height() <= 0) return;
    // Four bytes a pixel and no padding between rows.
    QImage image(reinterpret_cast<uchar*>(surface.Data()), surface.Width(), surface.Height(),
                 surface.Width() * 4, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(TextFont(pointTenths, dpiY));
    const QRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    surface.NoteWritten({rect.left, rect.top, rect.right, rect.bottom});
    painter.setClipRect(r);
    const QString s = Shown(text);
    if (background) {
        // Only the box around the text is filled, cut to the rectangle.
        painter.fillRect(painter.fontMetrics().boundingRect(r, Qt::AlignCenter, s).intersected(r),
                         QColor::fromRgb(*background));
    }
    painter.setPen(QColor::fromRgb(color));
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, s);
}

std::string QtTextRenderer::ResolvedFamily() {
    return QFontInfo(TextFont(160, 96.0)).family().toStdString();
}

}  // namespace korvex
