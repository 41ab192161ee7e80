// korvex-tool: the desktop program. The dialog runs in a Qt window against
// the machine's HID devices (or a simulated shifter); --headless hands the
// rest of the command line to the scenario runner.
#include <QApplication>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cli_main.h"
#include "app/command_line.h"
#include "app/device_watch.h"
#include "app/quit_signals.h"
#include "app/stream_diagnostics.h"
#include "link/shifter_contract.h"
#include "platform/hidapi/hidapi_host.h"
#include "platform/hidapi/udev_rule.h"
#include "platform/qt/desktop_session.h"

#ifdef KORVEX_HAVE_HEADLESS
#include "headless/headless_main.h"
#endif
#ifdef KORVEX_HAVE_SIM
#include "platform/qt/lever_pad.h"
#include "simulated_shifter/simulated_shifter.h"
#endif

#ifndef KORVEX_VERSION
#define KORVEX_VERSION "1.0.15"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: korvex-tool [options]\n"
    "Calibrates, tests and fine-tunes the Korvex Shifter.\n"
    "\n"
    "  -skipseq            show only the eight H8 gate tiles\n"
    "  --simulate          use a simulated shifter, with a window to play its lever\n"
    "  --scale F           lay the window out for F x 96 DPI (0.5 to 4)\n"
    "  --verbose           write diagnostic lines to standard error\n"
    "  --print-udev-rule   print the udev rule that lets the user at the seat\n"
    "                      open the shifter (save it as "
    "/etc/udev/rules.d/70-korvex-shifter.rules,\n"
    "                      then run 'udevadm control --reload' and replug)\n"
    "  --headless ...      run a scenario without a window (--headless --help)\n"
    "  --help, --version\n";

int RunWindow(int argc, char** argv, const korvex::app::CommandLine& cl) {
    using namespace korvex;
    QApplication app(argc, argv);
    QApplication::setApplicationName("korvex-tool");
    QApplication::setApplicationVersion(KORVEX_VERSION);

    qtwin::SessionOptions options;
    options.skipSeq = cl.skipSeq;
    qtwin::ScreenDpi(options.dpiX, options.dpiY);
    if (cl.scale) {
        options.dpiX = options.dpiY = static_cast<unsigned>(std::lround(96.0 * *cl.scale));
    }

    app::StreamDiagnostics diag(cl.verbose);
    qtwin::SteadyClock clock;
    hid::HidapiHost hidapi;
    HidHost* host = &hidapi;

#ifdef KORVEX_HAVE_SIM
    std::unique_ptr<sim::SimulatedHidHost> simHost;
    std::string simPath;
    if (cl.simulate) {
        simHost = std::make_unique<sim::SimulatedHidHost>(clock, &hidapi);
        simPath =
            simHost->Add(std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock));
        host = simHost.get();
    }
#else
    if (cl.simulate) {
        std::fputs("korvex-tool: this build has no simulated shifter\n", stderr);
        return 2;
    }
#endif

    qtwin::DesktopSession session(host, diag, options, &clock);
    qtwin::ShifterWindow& window = session.Window();

    app::DeviceWatch watch(
        [&hidapi] {
            std::vector<std::string> paths;
            for (const auto& d : hidapi.Enumerate(contract::kVendorId, contract::kProductId)) {
                paths.push_back(d.path);
            }
            return paths;
        },
        [&session] { session.NotifyDeviceChange(); });
    if (cl.verbose) {
        std::fprintf(stderr, "korvex-tool: device changes from %s\n",
                     watch.UsesUdev() ? "udev" : "a rescan every second");
    }

    // A signal closes the window like its Close button: the shifter gets
    // its stored gain back and its mode switched off.
    app::QuitSignals quitSignals([&window] { window.close(); });

    window.show();

#ifdef KORVEX_HAVE_SIM
    std::unique_ptr<qtwin::LeverPadWindow> pad;
    if (simHost) {
        simHost->SetOnDeviceChange([&session] { session.NotifyDeviceChange(); });
        pad = std::make_unique<qtwin::LeverPadWindow>(*simHost, simPath);
        pad->move(window.frameGeometry().right() + 8, window.frameGeometry().top());
        pad->show();
        QObject::connect(&window, &qtwin::ShifterWindow::Closed, pad.get(), &QWidget::close);
        if (cl.demo) pad->StartDemo();
    }
#endif

    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (const auto status = korvex::app::RunCliAction(args, KORVEX_VERSION)) return *status;
    const korvex::app::CommandLine cl = korvex::app::ParseCommandLine(args);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "korvex-tool: %s\n(korvex-tool --help lists the options)\n",
                     cl.error.c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(kHelp, stdout);
        std::fputs(korvex::app::kActionHelp, stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("korvex-tool %s\n", KORVEX_VERSION);
        return 0;
    }
    if (cl.printUdevRule) {
        std::fwrite(korvex::hid::kUdevRule.data(), 1, korvex::hid::kUdevRule.size(), stdout);
        return 0;
    }
    if (cl.headless) {
#ifdef KORVEX_HAVE_HEADLESS
        // Everything after --headless belongs to the runner; a --verbose
        // given before it still counts.
        std::vector<char*> rest;
        static char verbose[] = "--verbose";
        bool verboseSeen = false;
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]) == "--headless") {
                for (int k = i + 1; k < argc; ++k) {
                    if (std::string(argv[k]) == "--verbose") verboseSeen = true;
                    rest.push_back(argv[k]);
                }
                break;
            }
        }
        if (cl.verbose && !verboseSeen) rest.push_back(verbose);
        rest.push_back(nullptr);
        return korvex::headless::RunHeadlessMain(static_cast<int>(rest.size()) - 1, rest.data());
#else
        std::fputs("korvex-tool: this build has no headless runner\n", stderr);
        return 2;
#endif
    }
    return RunWindow(argc, argv, cl);
}
