#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>

#include "i18n/translate.h"

namespace korvex::app {

std::unique_ptr<QTranslator> InstallQtTranslations() {
    // Our catalogue decides, not Qt's guess from the locale: the window then
    // speaks one language throughout (LANGUAGE, LC_ALL and the rest by
    // gettext's rules).
    const std::string language = i18n::CatalogueLanguage();
    if (language.empty()) return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromStdString("qtbase_" + language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace korvex::app
