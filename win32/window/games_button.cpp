/*
 * Keeps a push button in step with the game view state and opens its text on a click. The button
 * starts hidden and without a size: Place gives it its position and font, Update decides whether
 * it shows. Update also stores the text and whether it carries warnings, and Open works from that
 * stored copy alone.
 */
#include "win32/window/games_button.h"

#include <cmath>

#include "games/game_gate_check.h"
#include "i18n/translate.h"
#include "platform/wide_text_win32.h"

namespace korvex::win32 {

namespace {
// Right of the gain line, above the limits (panel pixels at 96 DPI): free
// at every scale, the same place as in the Qt window.
constexpr int kLeft = 160, kTop = 316, kWidth = 128, kHeight = 22;

// Cuts spaces and newlines off the end. Text made of nothing else has no last character to keep
// and becomes empty.
std::string Trimmed(std::string text) {
    const auto last = text.find_last_not_of(" \n");
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}
}  // namespace

GamesButton::GamesButton(HWND parent, int id) : m_parent(parent) {
    const std::wstring caption = WideFromUtf8(i18n::Tr(N_("What games see...")));
    // No WS_TABSTOP: Tab belongs to the fine-tune lines.
    m_button = CreateWindowExW(0, L"BUTTON", caption.c_str(), WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
}

void GamesButton::Place(unsigned dpiX, unsigned dpiY, HFONT font) {
    // Layout pixels at 96 DPI are scaled per axis: at 144 DPI across, kLeft 160 becomes 240. At 96
    // DPI down, kTop 316 becomes 311.
    const double sx = dpiX / 96.0;
    const double sy = dpiY * 0.985 / 96.0;
    SendMessageW(m_button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    MoveWindow(m_button, static_cast<int>(std::lround(kLeft * sx)),
               static_cast<int>(std::lround(kTop * sy)), static_cast<int>(std::lround(kWidth * sx)),
               static_cast<int>(std::lround(kHeight * sy)), FALSE);
}

void GamesButton::Update(const GameViewState& games) {
    // An unchanged revision means nothing to do. m_revision starts at 0, so a state still at
    // revision 0 leaves the button hidden.
    if (games.Revision() == m_revision) return;
    m_revision = games.Revision();
    const bool notice = games.NoNodes();
    const auto& table = games.Table();
    // The notice wins over a table when both are present, and then the box carries no warning
    // icon.
    if (notice) {
        m_text = games.NoticeText();
    } else if (table) {
        m_text = Trimmed(GameTableText(*table));
    }
    m_warned = !notice && table && !table->warnings.empty();
    ::ShowWindow(m_button, notice || table ? SW_SHOWNA : SW_HIDE);
}

void GamesButton::Open() {
    if (m_text.empty()) return;
    if (m_show) {
        m_show(m_text);
        return;
    }
    const std::wstring title = WideFromUtf8(i18n::Tr(N_("What games see")));
    const std::wstring text = WideFromUtf8(m_text);
    MessageBoxW(m_parent, text.c_str(), title.c_str(),
                MB_OK | (m_warned ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace korvex::win32
