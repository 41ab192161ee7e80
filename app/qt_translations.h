#pragma once
// Qt's own texts (the standard buttons, the file dialog) in the language the
// program's own texts are in, from Qt's catalogues (Debian's
// qt6-translations-l10n).
#include <QTranslator>
#include <memory>

namespace korvex::app {

// Installs Qt's catalogue for the language of the program's catalogue into
// the application; null, with nothing installed, when the program speaks
// English or Qt has no catalogue for that language. Keep the result as long
// as the window lives: its end uninstalls it.
std::unique_ptr<QTranslator> InstallQtTranslations();

}  // namespace korvex::app
