// korvex-tool: the desktop program. The dialog runs in a Qt window against
// the machine's HID devices (or a simulated shifter); --headless hands the
// rest of the command line to the scenario runner.
#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bug_report.h"
#include "app/cli_main.h"
#include "app/close_on_exit.h"
#include "app/command_line.h"
#include "app/device_watch.h"
#include "app/display_probe.h"
#include "app/game_views.h"
#include "app/kept_diagnostics.h"
#include "app/link_recording.h"
#include "app/platform_start.h"
#include "app/put_out.h"
#include "app/qt_translations.h"
#include "app/quit_signals.h"
#include "app/stream_diagnostics.h"
#include "app/window_bug_report.h"
#include "cli/window_backups.h"
#include "desktop/desktop_session.h"
#include "hidraw/device_monitor.h"
#include "hidraw/hidapi_host.h"
#include "hidraw/udev_rule.h"
#include "i18n/translate.h"
#include "link/shifter_contract.h"
#include "platform/text_escape.h"
#include "res/dialog_template.h"

#ifdef KORVEX_HAVE_HEADLESS
#include "headless/headless_main.h"
#endif
#ifdef KORVEX_HAVE_SIM
#include "desktop/lever_pad.h"
#include "simulated_shifter/simulated_game_view.h"
#include "simulated_shifter/simulated_shifter.h"
#endif

#ifndef KORVEX_VERSION
#define KORVEX_VERSION "1.0.15"
#endif

namespace {

constexpr const char* kHelp =
    N_("Usage: korvex-tool [options]\n"
       "Calibrates, tests and fine-tunes the Korvex Shifter.\n"
       "\n"
       "  -skipseq            show only the eight H8 gate tiles\n"
       "  --simulate          use a simulated shifter, with the lever pad beside the\n"
       "                      dialog: its pad moves the simulated lever (drag the knob),\n"
       "                      with a button per gate, the mode switch and plug/unplug\n"
       "  --demo              --simulate, with the lever moved through the gates by itself\n"
       "  --sequential        --simulate, with the simulated shifter's mode switch at\n"
       "                      sequential (with --demo the lever works -, N and +)\n"
       "  --scale F           lay the window out for F x 96 DPI (0.5 to 4); a window\n"
       "                      larger than the screen is made to fit, with a warning\n"
       "  --verbose           write diagnostic lines to standard error, each with the\n"
       "                      milliseconds since start; repeats are folded\n"
       "  --print-udev-rule   print the udev rule that lets the user at the seat\n"
       "                      open the shifter (save it as "
       "/etc/udev/rules.d/70-korvex-shifter.rules,\n"
       "                      then run 'udevadm control --reload' and replug)\n"
       "  --record FILE       record what the link exchanges with the shifter (also\n"
       "                      with the actions below; see docs/recording.md)\n"
       "  --replay FILE       a simulated shifter that plays a recording\n"
       "  --report-rate HZ    --simulate, with the simulated shifter sending HZ status\n"
       "                      reports a second (1 to 1000, default 125)\n"
       "  --bug-report FILE   write a plain text report to attach to a bug report:\n"
       "                      versions, session, --list, --dump --json (the serial\n"
       "                      number among it), udev rule, node permissions; in the\n"
       "                      window, Ctrl+Shift+B writes one too; - for FILE is\n"
       "                      standard output\n"
       "  --headless ...      run a scenario without a window (--headless --help)\n"
       "  --help, -h\n"
       "  --version, -v, -V\n"
       "  Qt's own options (-platform NAME, -style NAME, -display D, ...) go to the window\n");

// The folders Qt loads platform plugins from.
std::vector<std::filesystem::path> PlatformPluginDirs() {
    std::vector<std::filesystem::path> dirs;
    const auto add = [&dirs](const QString& path) {
        if (!path.isEmpty()) dirs.emplace_back(path.toStdString());
    };
    add(qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"));
    for (const QString& dir :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts)) {
        add(dir + "/platforms");
    }
    add(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return dirs;
}

int RunWindow(int argc, char** argv, const korvex::app::CommandLine& cl,
              korvex::app::LinkRecording& linkRecording) {
    using namespace korvex;
    // On X11 the window's backing store goes to the server as plain image
    // requests, not through shared memory: every tick repaints the same small
    // areas (the turning cross-hair), and with shared memory each of those
    // paints first waits for the server to finish reading the last one, a
    // round trip through Qt's event thread 25 times a second while the window
    // sits idle. The user's own setting wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    std::optional<app::PlatformStartGuard> starting(std::in_place, cl.verbose);
    QApplication app(argc, argv);
    starting.reset();
    // Qt takes every category of the locale from the environment; numbers
    // stay C, so formatted values and diagnostic lines keep their form.
    std::setlocale(LC_NUMERIC, "C");
    const std::unique_ptr<QTranslator> qtTexts = app::InstallQtTranslations();
    QApplication::setApplicationName("korvex-tool");
    QApplication::setApplicationVersion(KORVEX_VERSION);

    qtwin::SessionOptions options;
    options.skipSeq = cl.skipSeq;
    unsigned screenDpiX = 96, screenDpiY = 96;
    qtwin::ScreenDpi(screenDpiX, screenDpiY);
    options.pixelRatio = qtwin::ScreenPixelRatio();
    // The window keeps backups where the terminal's restore keeps them.
    cli::FolderBackups backups("", KORVEX_VERSION);
    options.backups = &backups;
    {
        // Whichever way the size was asked for (--scale, QT_SCALE_FACTOR,
        // the screen's DPI), a window larger than the screen is made to fit.
        qtwin::ScaleRequest request;
        request.scale = cl.scale;
        request.screenDpiX = screenDpiX;
        request.screenDpiY = screenDpiY;
        request.pixelRatio = options.pixelRatio;
        request.qtScaleFactor = qEnvironmentVariable("QT_SCALE_FACTOR").toStdString();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            request.availableWidth = screen->availableGeometry().width();
            request.availableHeight = screen->availableGeometry().height();
        }
#ifdef KORVEX_HAVE_SIM
        // The simulator's window also holds the lever pad.
        if (cl.simulate) {
            request.extraWidth = [](double scale) {
                return qtwin::LeverPadWindow::SizeFor(scale).width();
            };
        }
#endif
        const qtwin::LayoutScale layout = qtwin::FitLayoutScale(request);
        if (!layout.warning.empty()) std::fprintf(stderr, "%s\n", layout.warning.c_str());
        options.dpiX = layout.dpiX;
        options.dpiY = layout.dpiY;
    }

    app::StreamDiagnostics stream(cl.verbose);
    // The last minute of them goes into a bug report written from the window.
    app::KeptDiagnostics diag(stream);
    qtwin::SteadyClock clock;
    hid::HidapiHost hidapi;
    HidHost* host = &hidapi;

    // What games see of the linked shifter.
    std::unique_ptr<GameViewSource> simGames;
#ifdef KORVEX_HAVE_SIM
    std::unique_ptr<sim::SimulatedHidHost> simHost;
    std::string simPath;
    if (cl.simulate) {
        simHost = std::make_unique<sim::SimulatedHidHost>(clock, &hidapi);
        sim::ShifterConfig config;
        config.sequentialMode = cl.sequential;
        if (cl.reportRateHz) config.reportRateHz = *cl.reportRateHz;
        sim::ParseGameFault(cl.request.gameFault, config.gameFault);
        auto shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        shifter->SetReplay(linkRecording.Replay());
        simPath = simHost->Add(std::move(shifter));
        host = simHost.get();
        simGames = std::make_unique<sim::SimulatedGameViewSource>(*simHost);
    }
#else
    if (cl.simulate) {
        std::fprintf(stderr, "korvex-tool: %s\n",
                     i18n::Tr(N_("this build has no simulated shifter")));
        return 2;
    }
#endif

    // Without --record the window keeps the last minute of its link, for a
    // bug report (Ctrl+Shift+B) a developer can replay.
    linkRecording.KeepLastMinute();
    host = linkRecording.Wrap(host);
    app::GameViews games(simGames.get(),
                         [](const std::string& path) { return path.rfind("sim:", 0) == 0; });
    options.games = &games;
    qtwin::DesktopSession session(host, diag, options, &clock);
    qtwin::ShifterWindow& window = session.Window();

    app::DeviceWatch watch(
        [&hidapi] {
            return hid::ScanNodeIdentities(hidapi, contract::kVendorId, contract::kProductId);
        },
        [&session] { session.NotifyDeviceChange(); });
    // A signal closes the window like its Close button: the shifter gets
    // its stored gain back and its mode switched off.
    app::QuitSignals quitSignals([&window] { window.CloseWithoutAsking(); });
    // Said once the signals are taken: whoever waits for this line may
    // signal the program at once.
    if (cl.verbose) {
        std::fprintf(stderr, "korvex-tool: device changes from %s\n", watch.Source());
    }

    // Ctrl+Shift+B: the bug report --bug-report writes, from what the window
    // holds.
    app::AddBugReportKey(session, linkRecording, cl.record, cl.replay, diag, KORVEX_VERSION);

#ifdef KORVEX_HAVE_SIM
    // Declared after the session: it goes first and gives the dialog back.
    std::unique_ptr<qtwin::SimulatorWindow> simulator;
    if (simHost) {
        simHost->SetOnDeviceChange([&session] { session.NotifyDeviceChange(); });
        simulator = std::make_unique<qtwin::SimulatorWindow>(window, *simHost, simPath,
                                                             options.dpiX / 96.0);
        simulator->show();
        if (cl.demo) simulator->Pad().StartDemo();
    } else {
        window.show();
    }
#else
    window.show();
#endif

    // Losing the display ends the program through exit() (Qt's X11
    // platform), past everything below: close the link as Close does first.
    // Registered last, so it runs before anything Qt set up for exit.
    app::CloseOnExit closeOnExit([&session] {
        CZentraGearShiftDlg& dlg = session.Dialog();
        if (dlg.Closed()) return;
        std::fprintf(stderr, "korvex-tool: %s\n",
                     i18n::Tr(N_("the display connection is gone; closing the link")));
        dlg.OnClose();
        if (!dlg.FarewellNote().empty()) {
            std::fprintf(stderr, "korvex-tool: %s\n", dlg.FarewellNote().c_str());
        }
    });
    const int status = app.exec();
    // What the last close could not put right, said on the way out.
    if (const std::string& note = session.Dialog().FarewellNote(); !note.empty()) {
        std::fprintf(stderr, "korvex-tool: %s\n", note.c_str());
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using korvex::app::PutOut;
    korvex::i18n::SetUpTranslations(korvex::i18n::CatalogueFolder());
    std::vector<std::string> args(argv, argv + argc);
    const korvex::app::CommandLine cl = korvex::app::ParseCommandLine(args);
    // --help and --version win over everything else on the line.
    if (cl.help) {
        using korvex::i18n::Tr;
        return PutOut(std::string(Tr(kHelp)) + Tr(korvex::app::kActionHelp) +
                      Tr(korvex::app::kGamesSeeHelp));
    }
    if (cl.version) return PutOut(std::string("korvex-tool ") + KORVEX_VERSION + "\n");
    if (!cl.error.empty()) {
        std::fprintf(stderr, "korvex-tool: %s\n%s\n", korvex::PrintableText(cl.error).c_str(),
                     korvex::i18n::Tr(korvex::cli::kOptionsHint));
        return 2;
    }
    if (cl.printUdevRule) return PutOut(std::string(korvex::hid::kUdevRule));
    korvex::app::LinkRecording linkRecording;
    // A bug report attaches a recording the user made before, and leaves it
    // as it is; only a name that holds none yet takes the report's own links.
    const bool attach =
        !cl.bugReport.empty() && korvex::app::AttachesRecordingMadeBefore(cl.record);
    if (!cl.headless && !korvex::app::SetUpLinkRecording(attach ? std::string() : cl.record,
                                                         cl.replay, linkRecording)) {
        return 2;
    }
    if (!cl.bugReport.empty()) return korvex::app::RunBugReport(cl, linkRecording, KORVEX_VERSION);
    if (cl.request.action != korvex::cli::Action::None) {
        return korvex::app::RunCliAction(cl.request, KORVEX_VERSION, linkRecording);
    }
    if (cl.headless) {
#ifdef KORVEX_HAVE_HEADLESS
        return korvex::headless::RunHeadlessMain(cl.headlessArgs);
#else
        std::fprintf(stderr, "korvex-tool: %s\n",
                     korvex::i18n::Tr(N_("this build has no headless runner")));
        return 2;
#endif
    }
    korvex::app::DisplayChecks checks;
    checks.env = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
    checks.waylandPlugin = [] { return korvex::app::WaylandPluginIn(PlatformPluginDirs()); };
    checks.compositorAnswers = korvex::app::SocketAnswers;
    checks.xServerAnswers = korvex::app::XServerAnswers;
    const korvex::app::DisplayChoice display = korvex::app::ChooseDisplay(args, checks);
    if (display.error) {
        std::fprintf(stderr, "%s\n", display.error->c_str());
        return 1;
    }
    if (display.note) std::fprintf(stderr, "%s\n", display.note->c_str());
    // The platform chosen goes to Qt as its own option, which outranks the
    // environment and Qt's guess from the session type.
    std::vector<char*> qtArgs(argv, argv + argc);
    std::string platformOption = "-platform", platform;
    if (display.platform) {
        platform = *display.platform;
        qtArgs.push_back(platformOption.data());
        qtArgs.push_back(platform.data());
    }
    int qtArgc = static_cast<int>(qtArgs.size());
    qtArgs.push_back(nullptr);
    return RunWindow(qtArgc, qtArgs.data(), cl, linkRecording);
}
