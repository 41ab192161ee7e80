#pragma once
// What games see of a shifter: the game-controller nodes the system builds
// from its HID descriptor (on Linux the evdev and joystick nodes of the same
// USB device), their buttons and axes, and the changes they report. Read
// only: an implementation never takes a node for itself, so a game running
// at the same time keeps receiving everything.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvex {

// One button or axis of a game node, in the order games number them (a
// joystick node numbers buttons and axes by ascending code).
struct GameControl {
    std::uint16_t code = 0;  // the system's code (Linux: BTN_*/ABS_*)
    std::string name;        // "BTN_TRIGGER_HAPPY3", "ABS_X"
};

// One input device of the shifter as games see it.
struct GameNode {
    std::string name;      // the device's name as games list it
    std::string nodes;     // its nodes as a user finds them: "event5 and js0"
    std::string path;      // the node read ("/dev/input/event5")
    bool readable = true;  // false: present but this user may not read it
    std::string error;     // why not, in plain words ("no permission on ...")
    std::vector<GameControl> buttons;
    std::vector<GameControl> axes;
};

enum class GameControlKind : std::uint8_t { Button, Axis };

// One change a node reported: a button pressed (value 1) or let go (0), or an
// axis at a new value.
struct GameChange {
    std::uint32_t timeMs = 0;  // the program's clock when it was taken
    std::uint16_t node = 0;    // index into Nodes()
    GameControlKind kind = GameControlKind::Button;
    std::uint16_t control = 0;  // index into that node's buttons or axes
    std::int32_t value = 0;
};

// The game nodes of one shifter, opened for reading.
class GameView {
public:
    virtual ~GameView() = default;
    virtual const std::vector<GameNode>& Nodes() const = 0;
    // Appends what has arrived since the last call, stamped with nowMs; never
    // waits. Returns false once a node is gone (unplugged).
    virtual bool Take(std::uint32_t nowMs, std::vector<GameChange>& out) = 0;
};

// Finds the game nodes belonging to the HID device at hidPath (a path from
// HidHost::Enumerate). User-interface thread only.
class GameViewSource {
public:
    virtual ~GameViewSource() = default;
    // Never null: a view without nodes when the device has none (a descriptor
    // without a joystick) or none could be found.
    virtual std::unique_ptr<GameView> Open(const std::string& hidPath) = 0;
};

// A view with no nodes, for devices the source does not know.
class NoGameView final : public GameView {
public:
    const std::vector<GameNode>& Nodes() const override { return m_nodes; }
    bool Take(std::uint32_t, std::vector<GameChange>&) override { return true; }

private:
    std::vector<GameNode> m_nodes;
};

}  // namespace korvex
