/*
 * Saves a drawn surface as a PNG through Qt, wrapping its pixels in a QImage without copying them
 * and passing on the writer's error text.
 */
#include <QImage>
#include <QImageWriter>
#include <QString>

#include "headless/snapshot.h"

namespace korvex::headless {

bool WritePng(const PixelSurface& surface, const std::string& path, std::string& error) {
    if (surface.Width() <= 0 || surface.Height() <= 0) {
        error = "the client area is empty";
        return false;
    }
    // The surface words are 0xFFRRGGBB, the layout of an RGB32 image.
    const QImage image(reinterpret_cast<const uchar*>(surface.Data()), surface.Width(),
                       surface.Height(), surface.Width() * 4, QImage::Format_RGB32);
    // The format is given explicitly, so the extension of path does not decide it.
    QImageWriter writer(QString::fromStdString(path), "png");
    if (!writer.write(image)) {
        error = writer.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace korvex::headless
