#include "desktop/fitted_font.h"

#include <QFontMetrics>
#include <QRect>
#include <algorithm>

namespace korvex::qtwin {

QFont FontFittingBox(const QFont& base, const QString& text, const QSize& box) {
    QFont font = base;
    const int size = base.pixelSize();
    // A font given in points keeps its size: the window's fonts are in pixels.
    if (size <= 0) return font;
    const int smallest = std::max(1, size * 3 / 4);
    for (int px = size; px >= smallest; --px) {
        font.setPixelSize(px);
        const QRect needed = QFontMetrics(font).boundingRect(
            QRect(0, 0, box.width(), 100000), Qt::AlignLeft | Qt::TextWordWrap, text);
        if (needed.height() <= box.height() && needed.width() <= box.width()) break;
    }
    return font;
}

}  // namespace korvex::qtwin
