#include "desktop/lever_pad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvex::qtwin {

namespace {

constexpr std::uint32_t kDragMs = 20;   // a drag follows the pointer closely
constexpr std::uint32_t kGateMs = 350;  // a gate button moves like a hand would
constexpr int kRefreshMs = 33;          // the pad follows a moving lever at 30 Hz

const char* const kH8Gates[] = {"1", "2", "3", "4", "5", "6", "7", "R", "N"};
const char* const kSeqGates[] = {"-", "N", "+"};

// The demo's route: the gears in order through neutral, as a calibration
// asks, with a pause in each gate.
const char* const kDemoRoute[] = {"1", "N", "2", "N", "3", "N", "4", "N",
                                  "5", "N", "6", "N", "7", "N", "R", "N"};
// In sequential mode: both ends of the one slot, through its rest position.
const char* const kSeqDemoRoute[] = {"-", "N", "+", "N"};

}  // namespace

LeverPadArea::LeverPadArea(std::shared_ptr<sim::SimulatedShifter> shifter, QWidget* parent)
    : QWidget(parent), m_shifter(std::move(shifter)) {
    setFixedSize(256, 256);
    setCursor(Qt::OpenHandCursor);
    // The pad is redrawn only when what it shows moved, and looked at only
    // while the lever moves: every move starts here, in this window, so a
    // still lever costs nothing at all.
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        const sim::LeverPoint lever = m_shifter->LeverPosition();
        const bool sequential = m_shifter->SequentialMode();
        if (m_painted && lever.x == m_paintedLever.x && lever.y == m_paintedLever.y &&
            sequential == m_paintedSequential) {
            m_refresh.stop();
            return;
        }
        update();
    });
    Follow();
}

void LeverPadArea::Follow() {
    if (!m_refresh.isActive()) m_refresh.start(kRefreshMs);
}

sim::LeverPoint LeverPadArea::ToLever(QPointF pad) {
    const double px = std::clamp(pad.x(), 0.0, 255.0);
    const double py = std::clamp(pad.y(), 0.0, 255.0);
    return {255.0 - py, 255.0 - px};
}

QPointF LeverPadArea::ToPad(sim::LeverPoint lever) { return {255.0 - lever.y, 255.0 - lever.x}; }

void LeverPadArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(32, 32, 32));
    p.setRenderHint(QPainter::Antialiasing);
    const bool sequential = m_shifter->SequentialMode();
    std::vector<std::string> names;
    if (sequential) {
        names.assign(std::begin(kSeqGates), std::end(kSeqGates));
    } else {
        names.assign(std::begin(kH8Gates), std::end(kH8Gates));
    }
    p.setPen(QColor(90, 90, 90));
    for (const std::string& name : names) {
        const auto gate = m_shifter->GatePosition(name);
        if (!gate) continue;
        const QPointF c = ToPad(*gate);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 12, 12);
        p.drawText(QRectF(c.x() - 12, c.y() - 12, 24, 24), Qt::AlignCenter,
                   QString::fromStdString(name));
    }
    m_painted = true;
    m_paintedLever = m_shifter->LeverPosition();
    m_paintedSequential = sequential;
    const QPointF knob = ToPad(m_paintedLever);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0xef, 0xde, 0x23));
    p.drawEllipse(knob, 7, 7);
}

void LeverPadArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_shifter->MoveLeverTo(ToLever(event->position()), kDragMs);
        Follow();
    }
}

void LeverPadArea::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        m_shifter->MoveLeverTo(ToLever(event->position()), kDragMs);
        Follow();
    }
}

LeverPadWindow::LeverPadWindow(sim::SimulatedHidHost& host, std::string path, QWidget* parent)
    : QWidget(parent), m_host(host), m_path(std::move(path)), m_shifter(host.Shifter(m_path)) {
    setWindowTitle("Simulated shifter");
    auto* layout = new QVBoxLayout(this);
    m_area = new LeverPadArea(m_shifter, this);
    layout->addWidget(m_area, 0, Qt::AlignHCenter);

    auto* gates = new QGridLayout();
    int column = 0;
    for (const char* name : kH8Gates) {
        auto* b = new QPushButton(name, this);
        b->setFixedWidth(26);
        const std::string gate = name;
        connect(b, &QPushButton::clicked, this, [this, gate] { MoveToGate(gate); });
        gates->addWidget(b, 0, column++);
        m_h8Buttons.push_back(b);
    }
    column = 0;
    for (const char* name : kSeqGates) {
        auto* b = new QPushButton(name, this);
        const std::string gate = name;
        connect(b, &QPushButton::clicked, this, [this, gate] { MoveToGate(gate); });
        gates->addWidget(b, 1, column, 1, 3);
        column += 3;
        m_seqButtons.push_back(b);
    }
    layout->addLayout(gates);

    auto* row = new QHBoxLayout();
    m_mode = new QPushButton(this);
    m_mode->setCheckable(true);
    m_mode->setChecked(m_shifter->SequentialMode());
    connect(m_mode, &QPushButton::toggled, this, [this](bool sequential) {
        m_shifter->SetSequentialMode(sequential);
        m_area->Follow();
        UpdateModeButtons();
    });
    row->addWidget(m_mode);
    m_plug = new QPushButton(this);
    connect(m_plug, &QPushButton::clicked, this, [this] {
        // The host reports the change to the dialog itself.
        if (m_host.Attached(m_path)) {
            m_host.Unplug(m_path);
        } else {
            m_host.Plug(m_path);
        }
        UpdateModeButtons();
    });
    row->addWidget(m_plug);
    layout->addLayout(row);

    connect(&m_demo, &QTimer::timeout, this, [this] {
        // Round and round, as a user works the lever until the map fills.
        const std::size_t step = m_demoStep++;
        MoveToGate(m_shifter->SequentialMode() ? kSeqDemoRoute[step % std::size(kSeqDemoRoute)]
                                               : kDemoRoute[step % std::size(kDemoRoute)]);
    });
    UpdateModeButtons();
}

void LeverPadWindow::MoveToGate(const std::string& gate) {
    m_shifter->MoveLeverToGate(gate, kGateMs);
    m_area->Follow();
}

void LeverPadWindow::UpdateModeButtons() {
    const bool sequential = m_shifter->SequentialMode();
    m_mode->setText(sequential ? "Mode: sequential" : "Mode: H8");
    m_plug->setText(m_host.Attached(m_path) ? "Unplug" : "Plug in");
    for (auto* b : m_h8Buttons) b->setVisible(!sequential);
    for (auto* b : m_seqButtons) b->setVisible(sequential);
}

void LeverPadWindow::StartDemo() {
    m_demoStep = 0;
    // The link starts a second after the shifter is found; begin after it.
    QTimer::singleShot(1800, this, [this] { m_demo.start(700); });
}

}  // namespace korvex::qtwin
