/*
 * Builds the parts of the bug report that depend on a POSIX system, each returned as text for the
 * caller to join in its own order. The facts are looked up afresh on each call, from the
 * environment, uname, stat and access, and nothing is kept in between. A failed lookup of the
 * kernel or of the shifter's node becomes a phrase in the text, so the caller has no error to
 * handle.
 */
#include <hidapi.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/bug_report_platform.h"
#include "hidraw/udev_rule.h"

namespace korvex::app {

namespace {

std::string Env(const char* name) {
    // getenv gives null for an unset name, which std::string must not be built from. A variable
    // set to nothing comes back as empty text, so the report tells the two apart.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string("(not set)");
}

std::string Kernel() {
    struct utsname u {};
    if (::uname(&u) != 0) return "(unknown)";
    return std::string(u.sysname) + " " + u.release + " " + u.version + " " + u.machine;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

std::string UdevRuleState() {
    std::string out;
    // The search goes on after a hit, so a rule present in two directories gets two lines.
    for (const char* dir : {"/etc/udev/rules.d/", "/lib/udev/rules.d/", "/usr/lib/udev/rules.d/",
                            "/run/udev/rules.d/"}) {
        const std::string path = std::string(dir) + std::string(hid::kUdevRuleFileName);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) continue;
        // Compared byte for byte: a changed comment or line ending in the installed file already
        // counts as different.
        out += path + ": installed, " +
               (ReadText(path) == hid::kUdevRule ? "the same as --print-udev-rule"
                                                 : "differs from --print-udev-rule") +
               "\n";
    }
    if (out.empty()) out = "not installed (korvex-tool --print-udev-rule shows it)\n";
    return out;
}

}  // namespace

std::string ReportHolds(bool window) {
    if (window) {
        return "This file holds: the versions of korvex-tool, Qt, hidapi and the kernel; the\n"
               "desktop session type; the shifter the window is linked to, with the SHIFTER'S\n"
               "SERIAL NUMBER; whether the udev rule is installed and the permissions of the\n"
               "shifter's node;\n";
    }
    return "This file holds: the versions of korvex-tool, Qt, hidapi and the kernel; the\n"
           "desktop session type; the shifters found (--list) and what the shifter stores\n"
           "(--dump --json), which include the SHIFTER'S SERIAL NUMBER; whether the udev\n"
           "rule is installed and the permissions of the shifter's node;\n";
}

std::string ReportVersions(const char* version) {
    std::ostringstream report;
    report << "\n== Versions\nkorvex-tool " << version << "\nQt " << qVersion() << "\nhidapi "
           << hid_version_str() << "\nkernel " << Kernel() << "\n";
    report << "\n== Desktop session\nXDG_SESSION_TYPE " << Env("XDG_SESSION_TYPE")
           << "\nWAYLAND_DISPLAY " << Env("WAYLAND_DISPLAY") << "\nDISPLAY " << Env("DISPLAY")
           << "\n";
    return report.str();
}

std::string ReportDriverSection() { return "\n== udev rule\n" + UdevRuleState(); }

std::string ReportNodeState(const std::string& path) {
    struct stat info {};
    // rfind from position 0 can match only at the start, so this is a prefix test: "/dev/hidraw3"
    // gives 0 and goes on to stat.
    if (path.rfind("/dev/", 0) != 0) return path + ": simulated, no device node\n";
    if (::stat(path.c_str(), &info) != 0) return path + ": cannot be looked at\n";
    char mode[16];
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: a
    // character device with st_mode 020660 prints as 0660.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    // Asked of the system, not worked out from the mode: an access control list can let this user
    // in where owner, group and mode bits do not.
    const bool readWrite = ::access(path.c_str(), R_OK | W_OK) == 0;
    return path + ": mode " + mode + ", owner " + std::to_string(info.st_uid) + ", group " +
           std::to_string(info.st_gid) + ", this user may " +
           (readWrite ? "read and write it" : "not open it") + "\n";
}

std::string UnreadableReason(const std::string& path) {
    if (::access(path.c_str(), R_OK) == 0) return {};
    // errno still belongs to the access call above; a call put in between could change the reason
    // given.
    return std::strerror(errno);
}

}  // namespace korvex::app
