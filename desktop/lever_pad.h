#pragma once
// A small window to play the simulated shifter's lever: a 256 x 256 pad
// oriented like the dialog's map (the knob follows a drag), a button per
// gate, the mode switch, and plug/unplug.
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "simulated_shifter/simulated_shifter.h"

class QPushButton;

namespace korvex::qtwin {

class LeverPadArea final : public QWidget {
    Q_OBJECT
public:
    explicit LeverPadArea(std::shared_ptr<sim::SimulatedShifter> shifter,
                          QWidget* parent = nullptr);
    QSize sizeHint() const override { return {256, 256}; }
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
    QTimer m_refresh;
    // What the last paint showed.
    bool m_painted = false;
    sim::LeverPoint m_paintedLever{};
    bool m_paintedSequential = false;
};

class LeverPadWindow final : public QWidget {
    Q_OBJECT
public:
    LeverPadWindow(sim::SimulatedHidHost& host, std::string path, QWidget* parent = nullptr);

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
    std::vector<QPushButton*> m_seqButtons;
    std::vector<QPushButton*> m_h8Buttons;
    QTimer m_demo;
    std::size_t m_demoStep = 0;
};

}  // namespace korvex::qtwin
