#include "app/platform_start.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "i18n/translate.h"
#include "platform/text_escape.h"

namespace korvex::app {

namespace {

QtMessageHandler g_previous = nullptr;
bool g_verbose = false;
// The first thing Qt said of its platform ("could not connect to display :1").
std::string g_reason;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_verbose && g_previous) g_previous(type, context, message);
    const bool platform = context.category && std::strncmp(context.category, "qt.qpa", 6) == 0;
    if (type != QtFatalMsg) {
        if (g_reason.empty() && platform) g_reason = message.toStdString();
        if (!platform && !g_verbose && g_previous) g_previous(type, context, message);
        return;
    }
    const std::string reason =
        g_reason.empty() ? message.section('\n', 0, 0).toStdString() : g_reason;
    std::fprintf(stderr, "korvex-tool: %s\n",
                 i18n::Format(i18n::Tr(N_("the window cannot open: %s; korvex-tool --headless "
                                          "runs a scenario without a display")),
                              PrintableText(reason).c_str())
                     .c_str());
    std::exit(1);
}

}  // namespace

PlatformStartGuard::PlatformStartGuard(bool verbose) {
    g_verbose = verbose;
    g_reason.clear();
    g_previous = qInstallMessageHandler(Handle);
}

PlatformStartGuard::~PlatformStartGuard() { qInstallMessageHandler(g_previous); }

}  // namespace korvex::app
