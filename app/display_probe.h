#pragma once
// Whether the window has a display to open on, judged before QApplication is
// made: when Qt's platform plugin cannot connect, Qt ends the process in an
// abort, with no word the user can act on.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::app {

// The value of an environment variable, nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const char*)>;

// Qt chooses its platform from "-platform NAME" (also "--platform") on the
// command line, else from QT_QPA_PLATFORM, else its default, xcb; a choice
// may list names separated by ';', each with ":options". Only the choices
// that need an X display are judged: unset or every name xcb, with neither
// DISPLAY nor WAYLAND_DISPLAY set. Any other platform (offscreen, wayland,
// eglfs, vnc, ...) is left for Qt to try. Returns the line to print when
// there is no display.
inline std::optional<std::string> MissingDisplay(const std::vector<std::string>& args,
                                                 const Environment& env) {
    std::optional<std::string> choice;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "-platform" || args[i] == "--platform") choice = args[i + 1];
    }
    if (!choice) choice = env("QT_QPA_PLATFORM");
    auto set = [&env](const char* name) {
        const auto value = env(name);
        return value && !value->empty();
    };
    if (choice && !choice->empty()) {
        std::string_view rest = *choice;
        while (!rest.empty()) {
            const auto semicolon = rest.find(';');
            const std::string_view entry = rest.substr(0, semicolon);
            const std::string_view name = entry.substr(0, entry.find(':'));
            if (!name.empty() && name != "xcb") return std::nullopt;
            rest = semicolon == std::string_view::npos ? std::string_view()
                                                       : rest.substr(semicolon + 1);
        }
    }
    if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return std::nullopt;
    return std::string(
        "korvex-tool: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
        "set); korvex-tool --headless runs a scenario without one");
}

}  // namespace korvex::app
