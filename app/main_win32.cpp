// korvex-tool on Windows: the terminal actions, the headless runner and the
// Win32 window, from one source. Built twice: korvex-tool.com for cmd and
// PowerShell (console subsystem; `korvex-tool` finds the .com first) and
// korvex-tool.exe for the Start menu (GUI subsystem, no console window).
#include <cstdio>
#include <string>
#include <vector>

#include "app/bug_report.h"
#include "app/cli_main.h"
#include "app/console_win32.h"
#include "app/link_recording.h"
#include "app/put_out.h"
#include "app/run_window_win32.h"
#include "cli/command_line.h"
#include "headless/headless_main.h"
#include "i18n/translate.h"
#include "platform/text_escape.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_api_win32.h"

#ifndef KORVEX_VERSION
#define KORVEX_VERSION "0"
#endif

namespace {

constexpr const char* kHelp =
    N_("Usage: korvex-tool [options]\n"
       "Calibrates, tests and fine-tunes the Korvex Shifter.\n"
       "\n"
       "  -skipseq            show only the eight H8 gate tiles\n"
       "  --simulate          use a simulated shifter, with the lever pad beside the\n"
       "                      dialog\n"
       "  --demo              --simulate, with the lever moved through the gates by itself\n"
       "  --sequential        --simulate, with the simulated shifter's mode switch at\n"
       "                      sequential\n"
       "  --scale F           lay the window out for F x 96 DPI (0.5 to 4)\n"
       "  --verbose           write diagnostic lines to standard error\n"
       "  --record FILE       record what the link exchanges with the shifter (also\n"
       "                      with the actions below)\n"
       "  --replay FILE       a simulated shifter that plays a recording\n"
       "  --report-rate HZ    --simulate, with HZ status reports a second (1 to 1000)\n"
       "  --headless ...      run a scenario without a window (--headless --help)\n"
       "  --help, -h\n"
       "  --version, -v, -V\n");

// Beside the options above so that their translated text stays as it is.
constexpr const char* kBugReportHelp =
    N_("  --bug-report FILE   write a plain text report to attach to a bug report:\n"
       "                      versions, --list, --dump --json (the serial number\n"
       "                      among it), the device paths; - for FILE is standard\n"
       "                      output\n");

int Refuse(const char* text) {
    std::fprintf(stderr, "korvex-tool: %s\n", korvex::i18n::Tr(text));
    return 2;
}

}  // namespace

// The arguments as the user typed them, in UTF-16, turned into UTF-8 once
// here: every path and text inside the program is UTF-8.
int wmain(int argc, wchar_t** argv) {
    using namespace korvex;
    win32::SetUpConsole();
    i18n::SetUpTranslations(i18n::CatalogueFolder());
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(win32::Utf8FromWide(argv[i]));
    const cli::CommandLine cl = cli::ParseCommandLine(args);
    if (cl.help)
        return app::PutOut(std::string(i18n::Tr(kHelp)) + i18n::Tr(kBugReportHelp) +
                           i18n::Tr(app::kActionHelp));
    if (cl.version) return app::PutOut(std::string("korvex-tool ") + KORVEX_VERSION + "\n");
    if (!cl.error.empty()) {
        std::fprintf(stderr, "korvex-tool: %s\n%s\n", PrintableText(cl.error).c_str(),
                     i18n::Tr(cli::kOptionsHint));
        return 2;
    }
    if (cl.printUdevRule)
        return Refuse(N_("--print-udev-rule is for Linux; Windows needs no rule"));
    app::LinkRecording linkRecording;
    if (!cl.headless && !app::SetUpLinkRecording(cl.record, cl.replay, linkRecording)) return 2;
    if (!cl.bugReport.empty()) return app::RunBugReport(cl, linkRecording, KORVEX_VERSION);
    if (cl.request.action != cli::Action::None) {
        return app::RunCliAction(cl.request, KORVEX_VERSION, linkRecording);
    }
    if (cl.headless) return headless::RunHeadlessMain(cl.headlessArgs);
    return win32::RunWin32Window(cl, linkRecording, KORVEX_VERSION);
}
