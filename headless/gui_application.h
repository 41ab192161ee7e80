#pragma once
#include <memory>

#include "platform/text_renderer.h"

namespace korvex::headless {

// Makes sure what text drawing needs exists (a QGuiApplication on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise, with Qt; nothing
// on Windows). It lives until the process ends. Main thread only.
void EnsureGuiApplication();

// The text renderer of the runs' surfaces: Qt's on Linux, GDI's on Windows.
std::unique_ptr<TextRenderer> MakeTextRenderer();

}  // namespace korvex::headless
