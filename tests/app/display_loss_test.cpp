// The X server going away under the window: Qt ends the program through
// exit(), and the program closes its link first (the shifter gets its stored
// gain back and its mode switched off) instead of leaving without a word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "app/program_runner.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace korvex::app {
namespace {

namespace fs = std::filesystem;
using korvex::testing::Process;
using korvex::testing::WaitUntil;

TEST(DisplayLoss, ClosesTheLinkBeforeTheProgramEnds) {
    const korvex::testing::TempFolder temp;
    // A display number of this process's own, far from the usual ones.
    const std::string display = std::string(":").append(std::to_string(400 + ::getpid() % 4000));
    Process xvfb({"Xvfb", display, "-screen", "0", "1200x600x24", "-nolisten", "tcp"}, {},
                 temp.Path(), "xvfb");
    ASSERT_TRUE(xvfb.Started()) << "Xvfb is not installed (scripts/install-deps.sh)";
    const fs::path socket = "/tmp/.X11-unix/X" + display.substr(1);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(socket); }, std::chrono::seconds(20)))
        << xvfb.Err();

    // Under the address sanitizer: libxkbcommon-x11 (not ours, not built
    // with the sanitizer) reads past an X reply while Qt loads Xvfb's keymap;
    // only reports through that library are suppressed.
    std::map<std::string, std::string> env{{"DISPLAY", display}};
    {
        const fs::path suppressions = temp / "asan-suppressions.txt";
        std::ofstream(suppressions) << "interceptor_via_lib:libxkbcommon-x11.so\n";
        const char* options = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(options ? options : "") + (options ? ":" : "") +
                              "suppressions=" + suppressions.string();
    }
    Process program({KORVEX_TOOL_PATH, "--simulate", "--verbose"}, env, temp.Path(), "program");
    ASSERT_TRUE(program.Started());
    // Linked and at work: the link start has set the intensity.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !program.Running() ||
                   program.Err().find("set intensity to: 44") != std::string::npos;
        },
        std::chrono::seconds(30)))
        << program.Err();
    ASSERT_TRUE(program.Running()) << program.Err();

    xvfb.Signal(SIGTERM);
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program outlived its display";
    EXPECT_EQ(*status, 1) << program.Err();
    const std::string err = program.Err();
    EXPECT_NE(err.find("the display connection is gone; closing the link"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
}

}  // namespace
}  // namespace korvex::app
