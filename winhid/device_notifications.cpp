/*
 * Runs a callback when a HID device interface arrives or is removed, through a message-only window
 * registered for these events. Windows sends the window WM_DEVICECHANGE; Procedure finds the
 * object in the window's user data and lets IsHidChange decide. The callback runs on the thread
 * that called Create, which has to keep dispatching messages.
 */
#include "winhid/device_notifications.h"

// clang-format off
#include "platform/windows_api_win32.h"
#include <dbt.h>
// mingw's HID headers declare no C linkage.
extern "C" {
#include <hidsdi.h>
}
// clang-format on

namespace korvex::winhid {

namespace {

constexpr wchar_t kClassName[] = L"korvex-tool device changes";

}  // namespace

bool DeviceNotifications::IsHidChange(unsigned long long event, const void* data) {
    // Tested before data is read: with other events it need not point to a DEV_BROADCAST_HDR.
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return false;
    const auto* header = static_cast<const DEV_BROADCAST_HDR*>(data);
    // Passes an interface of any class; the filter given at registration narrows them to HID.
    return header && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE;
}

long long __stdcall DeviceNotifications::Procedure(void* window, unsigned message,
                                                   unsigned long long wParam, long long lParam) {
    auto hwnd = static_cast<HWND>(window);
    // Goes on to DefWindowProcW afterwards, whose nonzero result lets the creation continue.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_DEVICECHANGE) {
        auto* self = reinterpret_cast<DeviceNotifications*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && IsHidChange(wParam, reinterpret_cast<const void*>(lParam))) self->m_onChange();
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::unique_ptr<DeviceNotifications> DeviceNotifications::Create(std::function<void()> onChange) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = reinterpret_cast<WNDPROC>(&DeviceNotifications::Procedure);
    cls.hInstance = instance;
    cls.lpszClassName = kClassName;
    // A second object finds the class made already.
    if (!RegisterClassExW(&cls) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;

    std::unique_ptr<DeviceNotifications> self(new DeviceNotifications(std::move(onChange)));
    HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, self.get());
    if (!window) return nullptr;
    // Stored before registering, so that when registration fails, self's destructor still destroys
    // the window.
    self->m_window = window;
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    HidD_GetHidGuid(&filter.dbcc_classguid);
    self->m_registration =
        RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!self->m_registration) return nullptr;
    return self;
}

// Ends the registration while its window still exists. DestroyWindow works only on the thread that
// made the window, so destroy the object on Create's thread.
DeviceNotifications::~DeviceNotifications() {
    if (m_registration) UnregisterDeviceNotification(m_registration);
    if (m_window) DestroyWindow(static_cast<HWND>(m_window));
}

}  // namespace korvex::winhid
