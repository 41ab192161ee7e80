#pragma once
// A small panel to play the simulated shifter's lever: a 256 x 256 pad
// oriented like the dialog's map (the knob follows a drag), a button per
// gate, the mode switch, and plug/unplug. It sits beside the dialog in one
// simulator window: a window of its own would be placed by a Wayland
// compositor wherever it likes, over the dialog too.
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "simulated_shifter/simulated_shifter.h"

class QPushButton;
class QStackedWidget;

namespace korvex::qtwin {

class LeverPadArea final : public QWidget {
    Q_OBJECT
public:
    // scale: window coordinates per pad pixel, like the dialog's DPI factor.
    explicit LeverPadArea(std::shared_ptr<sim::SimulatedShifter> shifter, QWidget* parent = nullptr,
                          double scale = 1.0);
    // The lever was set moving (or the mode switched): follow it on the pad
    // until it stands still again.
    void Follow();
    bool Following() const { return m_refresh.isActive(); }

    // Pad pixel <-> lever position: the map shows Y across (right = low Y)
    // and X down (bottom = low X).
    static sim::LeverPoint ToLever(QPointF pad);
    static QPointF ToPad(sim::LeverPoint lever);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<sim::SimulatedShifter> m_shifter;
    double m_scale = 1.0;
    QTimer m_refresh;
    // What the last paint showed.
    bool m_painted = false;
    sim::LeverPoint m_paintedLever{};
    bool m_paintedSequential = false;
};

class LeverPadWindow final : public QWidget {
    Q_OBJECT
public:
    // scale: as the dialog's DPI factor (the layout's DPI / 96).
    LeverPadWindow(sim::SimulatedHidHost& host, std::string path, QWidget* parent = nullptr,
                   double scale = 1.0);

    // The panel's size at a scale: the same in either mode.
    static QSize SizeFor(double scale);

    // Scripts the lever through the gate of the current mode like a
    // calibration in progress (for screenshots and demonstrations).
    void StartDemo();

private:
    void UpdateModeButtons();
    void MoveToGate(const std::string& gate);

    sim::SimulatedHidHost& m_host;
    std::string m_path;
    std::shared_ptr<sim::SimulatedShifter> m_shifter;
    LeverPadArea* m_area = nullptr;
    QPushButton* m_mode = nullptr;
    QPushButton* m_plug = nullptr;
    // The H8 gate buttons and the sequential ones, one page each.
    QStackedWidget* m_gates = nullptr;
    QTimer m_demo;
    std::size_t m_demoStep = 0;
};

class ShifterWindow;

// The dialog's window and the lever pad side by side in one window, titled
// like the dialog. The dialog stays owned by its session: it is given back
// when this window goes.
class SimulatorWindow final : public QWidget {
    Q_OBJECT
public:
    SimulatorWindow(ShifterWindow& dialog, sim::SimulatedHidHost& host, std::string path,
                    double scale);
    ~SimulatorWindow() override;

    LeverPadWindow& Pad() { return *m_pad; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ShifterWindow& m_dialog;
    LeverPadWindow* m_pad = nullptr;
};

}  // namespace korvex::qtwin
