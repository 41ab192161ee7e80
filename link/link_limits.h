#pragma once
// What any link (the dialog's or a command-line session's) accepts of a
// found device before it opens it, and the advice when it may not.
#include <cstddef>

#include "i18n/translate.h"

namespace korvex::link_limits {

// The remembered path lives in a 260-character buffer on the original
// platform; a longer one cannot be remembered, so it is not taken at all.
constexpr std::size_t kMaxDevicePath = 259;

// Larger than any report a HID device can describe to the kernel; a length
// beyond it comes from a broken descriptor and would make the rings huge.
constexpr std::size_t kMaxReportLength = 16384;

constexpr const char* kPermissionAdvice =
    N_("The shifter is connected, but this user may not open it. Install the udev rule "
       "(korvex-tool --print-udev-rule shows it and where it goes), then unplug the shifter "
       "and plug it in again.");

}  // namespace korvex::link_limits
