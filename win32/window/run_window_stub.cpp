// Stand-in for the Win32 window until it is built: the Windows program's
// terminal actions and headless runs work; its window mode says it has none.
#include <cstdio>

#include "i18n/translate.h"
#include "win32/window/run_window.h"

namespace korvex::win32 {

int RunWin32Window(const app::CommandLine&, app::LinkRecording&, const char*) {
    std::fprintf(stderr, "korvex-tool: %s\n",
                 i18n::Tr(N_("the window is not available in this build; the actions "
                             "without the window work (korvex-tool --help)")));
    return 1;
}

}  // namespace korvex::win32
