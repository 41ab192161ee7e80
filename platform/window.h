#pragma once
#include <string>

#include "platform/pixel_surface.h"

namespace korvex {

// The dialog window as the program's own logic sees it. User-interface thread
// only.
class WindowPort {
public:
    virtual ~WindowPort() = default;
    // The client area; everything the dialog draws goes here and the window
    // shows it. Its size is the client area in pixels at the current scale.
    virtual PixelSurface& ClientSurface() = 0;
    // Asks for a repaint of the whole client area (no erase).
    virtual void Invalidate() = 0;
    // The client area has been drawn into; the window may show it now.
    virtual void SurfaceChanged() {}
    // Shows the hand cursor until the pointer moves again.
    virtual void SetHandCursor() = 0;
    virtual void SetTitle(const std::string& title) { (void)title; }
    // Start-up layout step of the window: group box 1019 grows (by the gap
    // between buttons 1011 and 1012: one gap down, three up, in unconverted
    // screen coordinates) so it encloses the Apply button. Only a real window
    // has geometry to change.
    virtual void EnlargeStepGroupBox() {}
};

}  // namespace korvex
