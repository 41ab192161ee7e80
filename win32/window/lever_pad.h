#pragma once
// The simulated shifter's lever pad beside the dialog, as in the Qt window:
// a 256 x 256 pad oriented like the dialog's map (the knob follows a drag), a
// button per gate, the mode switch, and plug/unplug. A child of the dialog's
// window, right of the dialog.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/windows_api_win32.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::win32 {

class LeverPad {
public:
    // scale: as the dialog's DPI factor (the layout's DPI / 96).
    LeverPad(HWND parent, int left, sim::SimulatedHidHost& host, std::string path, HFONT font,
             double scale);
    ~LeverPad();
    LeverPad(const LeverPad&) = delete;
    LeverPad& operator=(const LeverPad&) = delete;

    // The pad's width and height at a scale: the same in either mode.
    static SIZE SizeFor(double scale);

    // Lays the pad out again at left of its parent, for a scale and with a
    // font (the dialog's, which the pad uses until the next LayOut).
    void LayOut(int left, HFONT font, double scale);

    // Scripts the lever through the gates of the current mode like a
    // calibration in progress (for screenshots and demonstrations).
    void StartDemo();
    HWND Handle() const { return m_hwnd; }

    // Pad pixel <-> lever position: the map shows Y across (right = low Y)
    // and X down (bottom = low X).
    static sim::LeverPoint ToLever(double padX, double padY);

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void PaintArea(HDC dc);
    void MoveToGate(const std::string& gate);
    void Follow();
    void UpdateModeButtons();
    RECT AreaRect() const;

    sim::SimulatedHidHost& m_host;
    std::string m_path;
    std::shared_ptr<sim::SimulatedShifter> m_shifter;
    double m_scale;
    HWND m_hwnd = nullptr;
    HFONT m_font;
    HWND m_mode = nullptr;
    HWND m_plug = nullptr;
    HWND m_gateButtons[2][9] = {};  // H8, sequential
    bool m_following = false;
    sim::LeverPoint m_painted{};
    bool m_paintedSequential = false;
    std::size_t m_demoStep = 0;
};

}  // namespace korvex::win32
