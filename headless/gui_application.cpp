#include "headless/gui_application.h"

#include <QGuiApplication>
#include <cstdlib>

namespace korvex::headless {

void EnsureGuiApplication() {
    if (QGuiApplication::instance()) return;
    // No display is needed: drawing goes into memory surfaces.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "korvex-tool";
    static char* argv[] = {name, nullptr};
    // Held, never deleted: Qt objects may be in use until the process ends.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace korvex::headless
