#pragma once
// The drawn panels over the window's own controls. Qt paints child widgets
// after their parent, so the group boxes would cross the map and the step
// boxes; this transparent child, kept above the controls, paints the panel
// places of the client surface once more on top. It takes no mouse input.
#include <QWidget>
#include <vector>

#include "platform/pixel_surface.h"

namespace korvex::qtwin {

class PanelOverlay final : public QWidget {
    Q_OBJECT
public:
    // surface is the window's client surface, in device pixels; ratio is
    // device pixels per window coordinate.
    PanelOverlay(QWidget* parent, const PixelSurface& surface, double ratio);
    // The places to paint, in surface pixels.
    void SetPlaces(std::vector<QRect> places);
    const std::vector<QRect>& Places() const { return m_places; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PixelSurface& m_surface;
    double m_ratio;
    std::vector<QRect> m_places;
};

}  // namespace korvex::qtwin
