/*
 * Turns the raw input reports of a HID collection into changes of numbered buttons and axes. Load
 * must succeed first: it builds the entries from the collection's capabilities, sorts them and
 * makes the name lists in the same order, so an index means the same control in the entries, the
 * names and the changes. Decode then compares a report with the last values kept in the entries it
 * carries and appends what differs, while State reads those kept values back.
 */
#include "winhid/joystick_decoder.h"

// clang-format off
#include "platform/windows_api_win32.h"
// mingw's HID headers declare no C linkage.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
// clang-format on

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

namespace korvex::winhid {

namespace {

constexpr std::uint16_t kButtonPage = 0x09;
constexpr std::uint16_t kDesktopPage = 0x01;
constexpr std::uint16_t kSimulationPage = 0x02;

// DirectInput's order: the button page first, then by page and usage.
bool GameOrder(std::uint16_t pageA, std::uint16_t usageA, std::uint16_t pageB,
               std::uint16_t usageB) {
    // The flags are swapped between the two sides because false sorts before true: with A on the
    // button page and B elsewhere, the left tuple starts with false and the right one with true,
    // so A comes first.
    const bool buttonA = pageA == kButtonPage, buttonB = pageB == kButtonPage;
    return std::tie(buttonB, pageA, usageA) < std::tie(buttonA, pageB, usageB);
}

// Widens a two's complement field of the given width to 32 bits. With 8 bits, 0xFF XOR 0x80 is
// 127, and 127 - 128 gives -1; 0x7F becomes 255 - 128 = 127. Unsigned fields and widths of 0 or 32
// and above skip this, which also keeps the shift in range.
std::int32_t Extended(ULONG raw, std::uint16_t bits, bool isSigned) {
    if (!isSigned || bits == 0 || bits >= 32) return static_cast<std::int32_t>(raw);
    const ULONG sign = 1ul << (bits - 1);
    const ULONG mask = (sign << 1) - 1;
    raw &= mask;
    return static_cast<std::int32_t>((raw ^ sign)) - static_cast<std::int32_t>(sign);
}

// One control per usage of each cap (a range gives one per usage), each
// usage of a report once; more sets what only values have.
template <class Cap, class Control, class More>
void AddControls(const std::vector<Cap>& caps, std::vector<Control>& out, More more) {
    // The report id is part of the key, so a usage carried by two reports gives two controls.
    std::set<std::tuple<std::uint16_t, std::uint16_t, std::uint8_t>> seen;
    for (const Cap& cap : caps) {
        const USAGE low = cap.IsRange ? cap.Range.UsageMin : cap.NotRange.Usage;
        const USAGE high = cap.IsRange ? cap.Range.UsageMax : cap.NotRange.Usage;
        // The counter is wider than a usage, so a range that ends at 0xFFFF still ends the loop.
        for (unsigned u = low; u <= high; ++u) {
            const auto usage = static_cast<std::uint16_t>(u);
            if (!seen.insert({cap.UsagePage, usage, cap.ReportID}).second) continue;
            Control c;
            c.page = cap.UsagePage;
            c.usage = usage;
            c.reportId = cap.ReportID;
            c.link = cap.LinkCollection;
            more(cap, c);
            out.push_back(c);
        }
    }
}

}  // namespace

std::string HidButtonName(std::uint16_t page, std::uint16_t usage) {
    if (page == kButtonPage) return "HID button " + std::to_string(usage);
    char text[32];
    std::snprintf(text, sizeof text, "HID usage %02X:%04X", page, usage);
    return text;
}

std::string HidAxisName(std::uint16_t page, std::uint16_t usage) {
    static const char* const kDesktop[] = {"X axis",     "Y axis",     "Z axis", "X rotation",
                                           "Y rotation", "Z rotation", "slider", "dial",
                                           "wheel",      "hat switch"};
    // Usage 0x35 gives index 5, "Z rotation"; the range check keeps the index within the ten
    // names.
    if (page == kDesktopPage && usage >= 0x30 && usage <= 0x39) return kDesktop[usage - 0x30];
    if (page == kSimulationPage) {
        switch (usage) {
            case 0xBA:
                return "rudder";
            case 0xBB:
                return "throttle";
            case 0xC4:
                return "accelerator";
            case 0xC5:
                return "brake";
            case 0xC8:
                return "steering";
            default:
                break;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "axis %02X:%04X", page, usage);
    return text;
}

JoystickDecoder::~JoystickDecoder() {
    if (m_data) HidD_FreePreparsedData(m_data);
}

bool JoystickDecoder::Load(_HIDP_PREPARSED_DATA* data, std::string& error) {
    if (m_data) HidD_FreePreparsedData(m_data);
    // Stored before the first check, so the destructor frees the data even when Load fails.
    m_data = data;
    HIDP_CAPS caps{};
    if (HidP_GetCaps(m_data, &caps) != HIDP_STATUS_SUCCESS || caps.InputReportByteLength == 0) {
        error = "its report descriptor declares no input report";
        return false;
    }
    m_inputLength = caps.InputReportByteLength;
    m_report.assign(m_inputLength, 0);

    if (caps.NumberInputButtonCaps != 0) {
        std::vector<HIDP_BUTTON_CAPS> buttons(caps.NumberInputButtonCaps);
        // n goes in as the room in the array and comes back as the number of entries filled.
        USHORT n = caps.NumberInputButtonCaps;
        if (HidP_GetButtonCaps(HidP_Input, buttons.data(), &n, m_data) == HIDP_STATUS_SUCCESS) {
            buttons.resize(n);
            AddControls(buttons, m_buttons, [](const HIDP_BUTTON_CAPS&, Control&) {});
        }
    }
    if (caps.NumberInputValueCaps != 0) {
        std::vector<HIDP_VALUE_CAPS> values(caps.NumberInputValueCaps);
        USHORT n = caps.NumberInputValueCaps;
        if (HidP_GetValueCaps(HidP_Input, values.data(), &n, m_data) == HIDP_STATUS_SUCCESS) {
            // Games see the generic desktop's and the simulation page's
            // values as axes; other pages are no controller's.
            values.resize(n);
            std::erase_if(values, [](const HIDP_VALUE_CAPS& v) {
                return v.UsagePage != kDesktopPage && v.UsagePage != kSimulationPage;
            });
            AddControls(values, m_axes, [](const HIDP_VALUE_CAPS& v, Control& c) {
                // A negative logical minimum marks a signed field: -127 to 127 is sign-extended
                // later, 0 to 255 is not.
                c.bits = v.BitSize;
                c.isSigned = v.LogicalMin < 0;
            });
        }
    }
    auto order = [](const Control& a, const Control& b) {
        return GameOrder(a.page, a.usage, b.page, b.usage);
    };
    std::stable_sort(m_buttons.begin(), m_buttons.end(), order);
    std::stable_sort(m_axes.begin(), m_axes.end(), order);
    // The names are made after the sort, or their indexes would not match the controls.
    for (const Control& c : m_buttons)
        m_buttonNames.push_back({c.usage, HidButtonName(c.page, c.usage)});
    for (const Control& c : m_axes) m_axisNames.push_back({c.usage, HidAxisName(c.page, c.usage)});
    // Page 0 asks for the longest list over all button pages, so one buffer serves every call in
    // Decode.
    m_usages.resize(std::max<ULONG>(1, HidP_MaxUsageListLength(HidP_Input, 0, m_data)));
    return true;
}

void JoystickDecoder::Decode(std::span<const std::uint8_t> report,
                             std::vector<ControlChange>& out) {
    if (!m_data || report.empty()) return;
    // The HidP calls want the whole report.
    std::fill(m_report.begin(), m_report.end(), 0);
    // A short report is padded with zeros and a long one cut to the length Load found.
    std::copy_n(report.begin(), std::min(report.size(), m_report.size()), m_report.begin());
    const std::uint8_t id = m_report[0];
    auto* bytes = reinterpret_cast<PCHAR>(m_report.data());
    const auto length = static_cast<ULONG>(m_report.size());

    // One HidP_GetUsages call per page of the buttons this report carries.
    std::uint16_t lastPage = 0;
    bool havePage = false;
    ULONG count = 0;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        Control& c = m_buttons[i];
        if (c.reportId != id) continue;
        // The sort keeps the buttons of a page together, so the list fetched for the first serves
        // the rest: 16 buttons on page 9 take one call.
        if (!havePage || c.page != lastPage) {
            havePage = true;
            lastPage = c.page;
            // count is the list's capacity on the way in and the number of pressed usages on the
            // way out, so it is set again before each call.
            count = static_cast<ULONG>(m_usages.size());
            if (HidP_GetUsages(HidP_Input, c.page, 0, m_usages.data(), &count, m_data, bytes,
                               length) != HIDP_STATUS_SUCCESS) {
                count = 0;
            }
        }
        const bool down = std::find(m_usages.begin(), m_usages.begin() + count, c.usage) !=
                          m_usages.begin() + count;
        const std::int32_t value = down ? 1 : 0;
        // A button first seen up is recorded without a change, one first seen down is reported.
        // The values 0, 1, 1, 0 give two changes, 1 and then 0.
        if (c.known ? value != c.value : down) {
            out.push_back({GameControlKind::Button, static_cast<std::uint16_t>(i), value});
        }
        c.known = true;
        c.value = value;
    }
    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        Control& c = m_axes[i];
        if (c.reportId != id) continue;
        ULONG raw = 0;
        if (HidP_GetUsageValue(HidP_Input, c.page, c.link, c.usage, &raw, m_data, bytes, length) !=
            HIDP_STATUS_SUCCESS) {
            // The axis keeps its last value, and one not seen before stays unknown.
            continue;
        }
        const std::int32_t value = Extended(raw, c.bits, c.isSigned);
        // The first value is reported even when it is 0, which equals the initial value and would
        // otherwise pass unnoticed.
        if (!c.known || value != c.value) {
            out.push_back({GameControlKind::Axis, static_cast<std::uint16_t>(i), value});
        }
        c.known = true;
        c.value = value;
    }
}

// Controls not decoded yet are left out, as their 0 was never read. Released buttons are included
// with 0, which makes good a release that was dropped.
void JoystickDecoder::State(std::vector<ControlChange>& out) const {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].known) {
            out.push_back(
                {GameControlKind::Button, static_cast<std::uint16_t>(i), m_buttons[i].value});
        }
    }
    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        if (m_axes[i].known) {
            out.push_back({GameControlKind::Axis, static_cast<std::uint16_t>(i), m_axes[i].value});
        }
    }
}

}  // namespace korvex::winhid
