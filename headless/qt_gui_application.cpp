#include <QGuiApplication>
#include <clocale>
#include <cstdlib>

#include "headless/gui_application.h"
#include "qt_text/qt_text_renderer.h"

namespace korvex::headless {

void EnsureGuiApplication() {
    if (QGuiApplication::instance()) return;
    // No display is needed: drawing goes into memory surfaces. Always the
    // offscreen platform, so a QT_QPA_PLATFORM meant for the window (xcb
    // without a display) cannot end a headless run in Qt's abort.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "korvex-tool";
    static char* argv[] = {name, nullptr};
    // Held, never deleted: Qt objects may be in use until the process ends.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    // Qt takes every locale category from the environment: numbers go back
    // to C, so the event log reads the same in every language.
    std::setlocale(LC_NUMERIC, "C");
}

std::unique_ptr<TextRenderer> MakeTextRenderer() { return std::make_unique<QtTextRenderer>(); }

}  // namespace korvex::headless
