#pragma once
// Arrival and removal of HID devices: a message-only window registered with
// RegisterDeviceNotification for the HID interface class. Windows posts
// WM_DEVICECHANGE to it through the thread's message loop, so the callback
// runs on the user-interface thread that made this object, between other
// messages.
#include <functional>
#include <memory>

namespace korvex::winhid {

class DeviceNotifications {
public:
    // Null when the window or the registration fails (the caller rescans
    // instead).
    static std::unique_ptr<DeviceNotifications> Create(std::function<void()> onChange);
    ~DeviceNotifications();
    DeviceNotifications(const DeviceNotifications&) = delete;
    DeviceNotifications& operator=(const DeviceNotifications&) = delete;

    // True for the WM_DEVICECHANGE events that mean a HID interface came or
    // went (arrival, removal complete).
    static bool IsHidChange(unsigned long long event, const void* data);

private:
    explicit DeviceNotifications(std::function<void()> onChange)
        : m_onChange(std::move(onChange)) {}
    static long long __stdcall Procedure(void* window, unsigned message, unsigned long long wParam,
                                         long long lParam);

    std::function<void()> m_onChange;
    void* m_window = nullptr;
    void* m_registration = nullptr;
};

}  // namespace korvex::winhid
