#include "app/platform_start.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "i18n/translate.h"
#include "platform/text_escape.h"

namespace korvex::app {

namespace {

QtMessageHandler g_previous = nullptr;
bool g_verbose = false;

// A message of Qt's platform kept back while the plugin starts.
struct Held {
    QtMsgType type;
    std::string category;
    QString message;
};
std::vector<Held> g_held;
// The first thing Qt said of its platform ("could not connect to display :1").
QString g_reason;

void Pass(QtMsgType type, const char* category, const QString& message) {
    if (!g_previous) return;
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    g_previous(type, context, message);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool platform = context.category && std::strncmp(context.category, "qt.qpa", 6) == 0;
    if (type != QtFatalMsg) {
        if (platform && g_reason.isEmpty()) g_reason = message;
        // Said after all if the plugin starts; dropped with the one line if
        // it does not.
        if (platform && !g_verbose) {
            g_held.push_back({type, context.category, message});
        } else if (g_previous) {
            g_previous(type, context, message);
        }
        return;
    }
    if (g_verbose && g_previous) g_previous(QtWarningMsg, context, message);
    // What Qt said first of its platform, else the fatal message's first line.
    const QString reason = g_reason.isEmpty() ? message.section('\n', 0, 0) : g_reason;
    std::fprintf(stderr, "korvex-tool: %s\n",
                 i18n::Format(i18n::Tr(N_("the window cannot open: %s; korvex-tool --headless "
                                          "runs a scenario without a display")),
                              PrintableText(reason.toStdString()).c_str())
                     .c_str());
    std::exit(1);
}

}  // namespace

PlatformStartGuard::PlatformStartGuard(bool verbose) {
    g_verbose = verbose;
    g_held.clear();
    g_reason.clear();
    g_previous = qInstallMessageHandler(Handle);
}

PlatformStartGuard::~PlatformStartGuard() {
    qInstallMessageHandler(g_previous);
    for (const Held& held : g_held) Pass(held.type, held.category.c_str(), held.message);
    g_held.clear();
}

}  // namespace korvex::app
