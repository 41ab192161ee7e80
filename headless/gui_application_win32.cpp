#include "headless/gui_application.h"
#include "win32/text/gdi_text_renderer.h"

namespace korvex::headless {

// GDI needs no application object: a run draws into memory surfaces.
void EnsureGuiApplication() {}

std::unique_ptr<TextRenderer> MakeTextRenderer() { return std::make_unique<GdiTextRenderer>(); }

}  // namespace korvex::headless
