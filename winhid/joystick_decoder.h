#pragma once
// A game-controller collection's input reports read as DirectInput reads
// them: its buttons through HidP_GetUsages, its axes (the generic desktop
// and simulation pages) through HidP_GetUsageValue, both from the
// collection's preparsed data. Buttons are numbered as games number them:
// the button page first, by usage. One thread at a time.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/game_view.h"

struct _HIDP_PREPARSED_DATA;

namespace korvex::winhid {

// One control that changed: its kind, its index in Buttons() or Axes(), its
// new value (a button 1 pressed, 0 let go).
struct ControlChange {
    GameControlKind kind = GameControlKind::Button;
    std::uint16_t control = 0;
    std::int32_t value = 0;
};

class JoystickDecoder {
public:
    JoystickDecoder() = default;
    ~JoystickDecoder();
    JoystickDecoder(const JoystickDecoder&) = delete;
    JoystickDecoder& operator=(const JoystickDecoder&) = delete;

    // Takes over the preparsed data (freed with the decoder). False with the
    // reason when it tells no input report.
    bool Load(_HIDP_PREPARSED_DATA* data, std::string& error);

    const std::vector<GameControl>& Buttons() const { return m_buttonNames; }
    const std::vector<GameControl>& Axes() const { return m_axisNames; }
    std::size_t InputReportLength() const { return m_inputLength; }

    // One input report, byte 0 its id (0 when the collection numbers none):
    // appends what changed in the controls it carries. The first report of
    // an id gives its axes and its pressed buttons, as a game sees them at
    // the start.
    void Decode(std::span<const std::uint8_t> report, std::vector<ControlChange>& out);
    // Every control as last decoded (pressed buttons, axes seen), for a
    // reader that had to drop changes.
    void State(std::vector<ControlChange>& out) const;

private:
    struct Control {
        std::uint16_t page = 0;
        std::uint16_t usage = 0;
        std::uint8_t reportId = 0;
        std::uint16_t link = 0;
        std::uint16_t bits = 0;
        bool isSigned = false;
        bool known = false;  // decoded at least once
        std::int32_t value = 0;
    };

    _HIDP_PREPARSED_DATA* m_data = nullptr;
    std::size_t m_inputLength = 0;
    std::vector<Control> m_buttons;
    std::vector<Control> m_axes;
    std::vector<GameControl> m_buttonNames;
    std::vector<GameControl> m_axisNames;
    std::vector<std::uint8_t> m_report;   // a report padded to the full length
    std::vector<std::uint16_t> m_usages;  // HidP_GetUsages' list
};

// The names a user finds in a game's controller settings.
std::string HidButtonName(std::uint16_t page, std::uint16_t usage);  // "HID button 3"
std::string HidAxisName(std::uint16_t page, std::uint16_t usage);    // "X axis"

}  // namespace korvex::winhid
