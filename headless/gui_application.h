#pragma once

namespace korvex::headless {

// Makes sure a QGuiApplication exists for text drawing, on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise. It lives until the
// process ends. Main thread only.
void EnsureGuiApplication();

}  // namespace korvex::headless
