#pragma once
// What games see, in the Win32 window: a small button beside the gain line
// (a strip no panel or control uses) that opens a box with the last Test
// step's gate table and its warnings, or says once that games see no node
// of this shifter. As the Qt window's box.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/windows_api_win32.h"
#include "shell/game_view_state.h"

namespace korvex::win32 {

class GamesButton {
public:
    // A child of parent with the id the parent's WM_COMMAND routes here;
    // hidden until there is a table or a notice.
    GamesButton(HWND parent, int id);
    GamesButton(const GamesButton&) = delete;
    GamesButton& operator=(const GamesButton&) = delete;

    // At the layout's DPI, in the dialog font.
    void Place(unsigned dpiX, unsigned dpiY, HFONT font);
    // After each dialog event: follows what the dialog keeps (a new table,
    // the notice of a link without game nodes).
    void Update(const GameViewState& games);
    // The button was clicked.
    void Open();

    HWND Handle() const { return m_button; }
    // What the box shows now (UTF-8, in the user's language).
    const std::string& Text() const { return m_text; }
    // By default a message box; tests take the text instead.
    void SetShow(std::function<void(const std::string&)> show) { m_show = std::move(show); }

private:
    HWND m_parent;
    HWND m_button;
    std::string m_text;
    std::uint64_t m_revision = 0;
    bool m_warned = false;
    std::function<void(const std::string&)> m_show;
};

}  // namespace korvex::win32
