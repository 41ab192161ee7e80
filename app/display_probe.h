#pragma once
// Which display the window opens on, judged before QApplication is made:
// when Qt's platform plugin is missing or cannot connect, Qt ends the
// process in an abort, with no word the user can act on.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "i18n/translate.h"

namespace korvex::app {

// The value of an environment variable, nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const char*)>;

// What the judgement needs to know of the machine besides the environment.
struct DisplayChecks {
    Environment env;
    // Qt's Wayland platform plugin is installed.
    std::function<bool()> waylandPlugin;
    // A compositor accepts a connection on this socket path.
    std::function<bool(const std::string&)> compositorAnswers;
    // An X server accepts a connection for this DISPLAY value.
    std::function<bool(const std::string&)> xServerAnswers;
};

struct DisplayChoice {
    // The platform for Qt ("-platform NAME"); nullopt leaves Qt's own choice.
    std::optional<std::string> platform;
    // One line for standard error when the window opens on another display
    // than the one asked for.
    std::optional<std::string> note;
    // One line for standard error when no display can be used: the program
    // then ends with status 1.
    std::optional<std::string> error;
};

// Whether a Unix socket at path accepts a connection (a compositor that
// crashed leaves its socket file behind, so the file alone proves nothing).
inline bool SocketAnswers(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool answers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answers;
}

// Whether an X server answers for a DISPLAY value. A local display (":N",
// ":N.S", "unix:N") is the server's socket: Linux's abstract one, else the
// file in /tmp/.X11-unix. A display on another host is left for Qt to try.
inline bool XServerAnswers(const std::string& display) {
    const auto colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return true;
    const std::string rest = display.substr(colon + 1);
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 6) {
        return false;
    }
    const std::string path = "/tmp/.X11-unix/X" + number;
    sockaddr_un address{};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    address.sun_family = AF_UNIX;
    // The abstract name: a NUL, then the path, its length given, no NUL after.
    std::memcpy(address.sun_path + 1, path.c_str(), path.size());
    const auto abstractLength =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), abstractLength) == 0;
    ::close(fd);
    return answers || SocketAnswers(path);
}

// Whether one of the folders of platform plugins holds a Wayland one
// ("libqwayland-generic.so", "libqwayland-egl.so", ...).
inline bool WaylandPluginIn(const std::vector<std::filesystem::path>& platformDirs) {
    for (const auto& dir : platformDirs) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind("libqwayland", 0) == 0 && name.find(".so") != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

// Qt chooses its platform from "-platform NAME" (also "--platform") on the
// command line, else from QT_QPA_PLATFORM, else its default; a choice may
// list names separated by ';', each with ":options". A choice naming any
// platform other than X11 (xcb) and Wayland (offscreen, eglfs, vnc, ...) is
// left for Qt to try. Otherwise the window opens on Wayland when
// WAYLAND_DISPLAY is set, the plugin is installed and the compositor
// answers, else on X11 when DISPLAY is set and its server answers, in the order the choice names
// them (Wayland first when nothing is chosen); one that cannot be used gives
// way to the other with a note, and with neither the line names what is
// missing.
inline DisplayChoice ChooseDisplay(const std::vector<std::string>& args,
                                   const DisplayChecks& checks) {
    using i18n::Format;
    using i18n::Tr;
    const Environment& env = checks.env;
    std::optional<std::string> choice;
    std::string choiceName = "QT_QPA_PLATFORM";
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "-platform" || args[i] == "--platform") {
            choice = args[i + 1];
            choiceName = "-platform";
        }
    }
    if (!choice) choice = env("QT_QPA_PLATFORM");
    const auto value = [&env](const char* name) {
        const auto v = env(name);
        return v ? *v : std::string();
    };

    // The entries asked for, each "xcb" or "wayland..." with its options.
    std::vector<std::string> asked;
    if (choice && !choice->empty()) {
        std::string_view rest = *choice;
        while (!rest.empty()) {
            const auto semicolon = rest.find(';');
            const std::string_view entry = rest.substr(0, semicolon);
            const std::string_view name = entry.substr(0, entry.find(':'));
            if (!name.empty()) {
                if (name != "xcb" && name.rfind("wayland", 0) != 0) return {};
                asked.emplace_back(entry);
            }
            rest = semicolon == std::string_view::npos ? std::string_view()
                                                       : rest.substr(semicolon + 1);
        }
    }

    const std::string display = value("DISPLAY");
    const std::string wayland = value("WAYLAND_DISPLAY");
    // Why Wayland cannot be used; empty when it can.
    std::string waylandMissing;
    if (wayland.empty()) {
        waylandMissing = Tr(N_("WAYLAND_DISPLAY is not set"));
    } else if (!checks.waylandPlugin()) {
        waylandMissing =
            Tr(N_("Qt's Wayland platform plugin is not installed (package qt6-wayland)"));
    } else {
        // libwayland's rule: an absolute name is the socket itself, else it
        // lies in XDG_RUNTIME_DIR.
        const std::string runtime = value("XDG_RUNTIME_DIR");
        std::string socket = wayland;
        if (wayland.front() != '/')
            socket = runtime.empty() ? std::string() : runtime + "/" + wayland;
        if (socket.empty()) {
            waylandMissing =
                Tr(N_("no Wayland compositor can answer (XDG_RUNTIME_DIR is not set)"));
        } else if (!checks.compositorAnswers(socket)) {
            waylandMissing = Format(Tr(N_("no Wayland compositor answers on %s")), socket.c_str());
        }
    }
    // Why X11 cannot be used; empty when it can.
    std::string x11Missing;
    if (display.empty()) {
        x11Missing = Tr(N_("DISPLAY is not set"));
    } else if (!checks.xServerAnswers(display)) {
        x11Missing = Format(Tr(N_("no X server answers on DISPLAY=%s")), display.c_str());
    }
    const bool x11 = x11Missing.empty();

    const auto usable = [&](const std::string& entry) {
        return entry.rfind("xcb", 0) == 0 ? x11 : waylandMissing.empty();
    };
    for (const std::string& entry : asked) {
        if (usable(entry)) return {entry, std::nullopt, std::nullopt};
    }
    DisplayChoice result;
    if (waylandMissing.empty()) {
        result.platform = "wayland";
    } else if (x11) {
        result.platform = "xcb";
        if (!wayland.empty()) {
            result.note =
                "korvex-tool: " + Format(Tr(N_("%s; the window opens on X11 (DISPLAY=%s)")),
                                         waylandMissing.c_str(), display.c_str());
        }
    }
    if (result.platform) {
        if (!asked.empty()) {
            const std::string why = x11 ? waylandMissing : x11Missing;
            // TRANSLATORS: QT_QPA_PLATFORM or -platform, its value, why not, X11 or Wayland.
            result.note = "korvex-tool: " +
                          Format(Tr(N_("%s %s cannot be used (%s); the window opens on %s")),
                                 choiceName.c_str(), choice->c_str(), why.c_str(),
                                 *result.platform == "xcb" ? "X11" : "Wayland");
        }
        return result;
    }
    if (wayland.empty() && display.empty()) {
        result.error = std::string("korvex-tool: ") +
                       Tr(N_("no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                             "not set); korvex-tool --headless runs a scenario without one"));
    } else if (wayland.empty()) {
        result.error =
            "korvex-tool: " +
            Format(Tr(N_("no display to open the window on: %s, and WAYLAND_DISPLAY is not "
                         "set; korvex-tool --headless runs a scenario without one")),
                   x11Missing.c_str());
    } else if (!display.empty()) {
        result.error =
            "korvex-tool: " + Format(Tr(N_("no display to open the window on: %s, and %s; "
                                           "korvex-tool --headless runs a scenario without one")),
                                     waylandMissing.c_str(), x11Missing.c_str());
    } else {
        result.error = "korvex-tool: " +
                       Format(Tr(N_("no display to open the window on: %s, and DISPLAY is not "
                                    "set; korvex-tool --headless runs a scenario without one")),
                              waylandMissing.c_str());
    }
    return result;
}

}  // namespace korvex::app
