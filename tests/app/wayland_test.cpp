// The program on a Wayland desktop with no X server at all: under weston's
// headless backend it opens natively on Wayland (chosen by the program, not
// forced), maps one window with the lever pad beside the dialog, draws its
// panels, and closes cleanly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <string>

#include "app/display_probe.h"
#include "app/program_runner.h"
#include "support/temp_folder.h"

namespace korvex::app {
namespace {

namespace fs = std::filesystem;
using korvex::testing::Process;

// The newest screenshot weston-screenshooter left in folder.
fs::path Screenshot(const fs::path& folder, const std::map<std::string, std::string>& env) {
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().rfind("wayland-screenshot", 0) == 0) fs::remove(e.path());
    }
    Process shooter({"weston-screenshooter"}, env, folder, "screenshooter");
    if (!shooter.Started() || shooter.Wait(std::chrono::seconds(20)) != 0) return {};
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().rfind("wayland-screenshot", 0) == 0) return e.path();
    }
    return {};
}

struct Probe {
    const char* what;
    int x, y;  // window coordinates at 96 DPI, from the dialog's top left
    QRgb colour;
};

// The dialog at 96 DPI is 807 pixels wide; the pad's area starts 8 pixels
// into the pad beside it.
constexpr Probe kProbes[] = {
    {"the ground top left", 5, 5, qRgb(240, 240, 240)},
    {"the ground under the values", 200, 300, qRgb(240, 240, 240)},
    {"the map", 40, 60, qRgb(32, 32, 32)},
    {"the tile of gate 1", 318, 48, qRgb(0, 80, 160)},
    {"the active step box", 760, 30, qRgb(32, 92, 176)},
    {"the lever pad beside the dialog", 807 + 8 + 20, 8 + 20, qRgb(32, 32, 32)},
};

// What of the window is not yet right in the screenshot; empty when all is.
// The compositor places the window: every place on the screen is tried as
// the dialog's top left, and the one that matches the most probes is told.
std::string Misses(const QImage& shot) {
    const auto at = [&shot](int x, int y) {
        return shot.valid(x, y) ? shot.pixel(x, y) & 0xFFFFFF : 0x1000000u;
    };
    std::size_t best = 0;
    QPoint bestOrigin;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            std::size_t matched = 0;
            while (matched < std::size(kProbes) &&
                   at(x + kProbes[matched].x, y + kProbes[matched].y) ==
                       (kProbes[matched].colour & 0xFFFFFF)) {
                ++matched;
            }
            if (matched == std::size(kProbes)) return {};
            if (matched > best) {
                best = matched;
                bestOrigin = QPoint(x, y);
            }
        }
    }
    if (best == 0) return "no window with the dialog's ground";
    std::string misses;
    for (const Probe& p : kProbes) {
        const int x = bestOrigin.x() + p.x, y = bestOrigin.y() + p.y;
        if (at(x, y) != (p.colour & 0xFFFFFF)) {
            misses += std::string(p.what) + " at " + std::to_string(x) + "," + std::to_string(y) +
                      " is " + QColor(at(x, y)).name().toStdString() + "; ";
        }
    }
    return misses;
}

TEST(ProgramOnWayland, MapsItsWindowBesideThePadDrawsItsPanelsAndClosesCleanly) {
    const korvex::testing::TempFolder temp;
    const fs::path runtime = temp / "runtime";
    fs::create_directory(runtime);
    ::chmod(runtime.c_str(), 0700);
    const std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", runtime.string()},
                                                 {"WAYLAND_DISPLAY", "wl-korvex"}};

    // --debug lets the screenshooter in; --use-pixman gives the headless
    // backend a renderer.
    Process weston(
        {"weston", "--backend=headless-backend.so", "--use-pixman", "--no-config",
         "--socket=wl-korvex", "--idle-time=0", "--width=1280", "--height=800", "--debug"},
        {{"XDG_RUNTIME_DIR", runtime.string()}}, temp.Path(), "weston");
    ASSERT_TRUE(weston.Started()) << "weston is not installed (scripts/install-deps.sh)";
    const auto waitUntil = [](auto done, std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    };
    ASSERT_TRUE(waitUntil([&] { return SocketAnswers((runtime / "wl-korvex").string()); },
                          std::chrono::seconds(30)))
        << weston.Err();

    // No QT_QPA_PLATFORM and no DISPLAY: the program itself picks Wayland.
    Process program({KORVEX_TOOL_PATH, "--simulate"}, env, temp.Path(), "program");
    ASSERT_TRUE(program.Started());
    std::string misses = "no screenshot";
    waitUntil(
        [&] {
            if (!program.Running()) return true;
            const fs::path shot = Screenshot(temp.Path(), env);
            if (shot.empty()) return false;
            misses = Misses(QImage(QString::fromStdString(shot.string())));
            return misses.empty();
        },
        std::chrono::seconds(40));
    EXPECT_EQ(misses, "") << program.Err();
    ASSERT_TRUE(program.Running()) << program.Err();

    // A signal closes it like its Close button.
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(std::chrono::seconds(20)), 0) << program.Err();
    EXPECT_EQ(program.Err().find("abort"), std::string::npos) << program.Err();
}

}  // namespace
}  // namespace korvex::app
