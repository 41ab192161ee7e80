// The bug report's platform parts on Windows: no Qt, hidapi or udev rule;
// the shifter is reached through the system's HID class driver.
#include <string>

#include "app/bug_report_platform.h"
#include "platform/system_error_text_win32.h"
#include "platform/utf8_path.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_api_win32.h"

namespace korvex::app {

namespace {

// RtlGetVersion tells the real version; GetVersionExW tells what the
// manifest claims to support.
std::string WindowsVersion() {
    using GetVersion = LONG(WINAPI*)(PRTL_OSVERSIONINFOW);
    // ntdll.dll is loaded in every Windows process, so its handle is only looked up here; no
    // reference is taken and none must be freed.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // The step through void* keeps compilers from warning about a cast between unlike function
    // types. A missing module or function leaves null, which ends as "(unknown)" below.
    const auto get = ntdll ? reinterpret_cast<GetVersion>(
                                 reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                           : nullptr;
    RTL_OSVERSIONINFOW info{};
    // The structure's size has to be filled in before the call, which reads it to learn which form
    // of the structure it was given. A result of 0 is success.
    info.dwOSVersionInfoSize = sizeof info;
    if (!get || get(&info) != 0) return "(unknown)";
    std::string text = std::to_string(info.dwMajorVersion) + "." +
                       std::to_string(info.dwMinorVersion) + " build " +
                       std::to_string(info.dwBuildNumber);
    // The service pack's name is empty on a system without one; the test below then avoids a
    // trailing space.
    const std::string pack = win32::Utf8FromWide(info.szCSDVersion);
    if (!pack.empty()) text += " " + pack;
    return text;
}

const char* Machine() {
    SYSTEM_INFO info{};
    // The native call matters for a 32-bit build on x64 Windows, where GetSystemInfo would answer
    // x86.
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64:
            return "x64";
        case PROCESSOR_ARCHITECTURE_ARM64:
            return "ARM64";
        case PROCESSOR_ARCHITECTURE_INTEL:
            return "x86";
        default:
            return "(unknown machine)";
    }
}

}  // namespace

// Both texts end in a semicolon because the caller carries the sentence on with its recording and
// diagnostics lines.
std::string ReportHolds(bool window) {
    if (window) {
        return "This file holds: the versions of korvex-tool and Windows; the shifter the\n"
               "window is linked to, with the SHIFTER'S SERIAL NUMBER; the driver and the\n"
               "shifter's device path;\n";
    }
    return "This file holds: the versions of korvex-tool and Windows; the shifters found\n"
           "(--list) and what the shifter stores (--dump --json), which include the\n"
           "SHIFTER'S SERIAL NUMBER; the driver and the shifter's device path;\n";
}

std::string ReportVersions(const char* version) {
    return std::string("\n== Versions\nkorvex-tool ") + version + "\nWindows " + WindowsVersion() +
           " " + Machine() + "\n";
}

std::string ReportDriverSection() {
    return "\n== HID class driver\n"
           "the system's HID class driver (no rule or driver to install)\n";
}

// Judges the path by its form alone and asks nothing of the device. Unescaped, the literal tested
// is the four characters \\?\, which must begin the path.
std::string ReportNodeState(const std::string& path) {
    // The HID host's paths are device interface paths (\\?\HID#...).
    if (path.rfind("\\\\?\\", 0) != 0) return path + ": simulated, no device path\n";
    return path + ": device path\n";
}

std::string UnreadableReason(const std::string& path) {
    // Opening the file is itself the test, and OPEN_EXISTING keeps it from creating a missing one.
    // All three share flags are given so that a recording another handle still has open for
    // writing does not fail here with a sharing violation.
    HANDLE file = CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so a null test would miss
    // it.
    if (file == INVALID_HANDLE_VALUE) return win32::SystemErrorText(GetLastError());
    CloseHandle(file);
    return {};
}

}  // namespace korvex::app
