#include "desktop/lever_pad.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>

#include "desktop/lever_pad_layout.h"
#include "desktop/shifter_window.h"
#include "i18n/translate.h"

namespace korvex::qtwin {

namespace {

// The font of the dialog's controls at the same scale (8 points at 96 DPI).
QFont PadFont(double scale) {
    QFont f;
    f.setPixelSize(std::max(6, static_cast<int>(std::lround(8.0 * 96.0 * scale / 72.0))));
    return f;
}

// A row of equal buttons across width, gap apart.
void PlaceRow(const std::vector<QPushButton*>& buttons, int left, int top, int width, int gap,
              int height) {
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i) {
        const int x0 = left + i * (width + gap) / n;
        const int x1 = left + (i + 1) * (width + gap) / n - gap;
        buttons[i]->setGeometry(x0, top, x1 - x0, height);
    }
}

}  // namespace

LeverPadArea::LeverPadArea(std::shared_ptr<sim::SimulatedShifter> shifter, QWidget* parent,
                           double scale)
    : QWidget(parent), m_shifter(std::move(shifter)), m_scale(scale > 0 ? scale : 1.0) {
    const int side = static_cast<int>(std::lround(256 * m_scale));
    setFixedSize(side, side);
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
    // Drawn in pad pixels, shown at the window's scale.
    p.scale(width() / 256.0, height() / 256.0);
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
        m_shifter->MoveLeverTo(ToLever(event->position() / m_scale), kDragMs);
        Follow();
    }
}

void LeverPadArea::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        m_shifter->MoveLeverTo(ToLever(event->position() / m_scale), kDragMs);
        Follow();
    }
}

QSize LeverPadWindow::SizeFor(double scale) {
    const PadMetrics m(scale);
    return {m.width, m.height};
}

LeverPadWindow::LeverPadWindow(sim::SimulatedHidHost& host, std::string path, QWidget* parent,
                               double scale)
    : QWidget(parent), m_host(host), m_path(std::move(path)), m_shifter(host.Shifter(m_path)) {
    if (!(scale > 0)) scale = 1.0;
    const PadMetrics m(scale);
    setWindowTitle(QString::fromUtf8(i18n::Tr(N_("Simulated shifter"))));
    setFont(PadFont(scale));
    setFixedSize(m.width, m.height);
    m_area = new LeverPadArea(m_shifter, this, scale);
    m_area->setFixedSize(m.area, m.area);
    m_area->move(m.margin, m.margin);

    // One page of gate buttons per mode, on top of each other.
    m_gates = new QStackedWidget(this);
    m_gates->setGeometry(m.margin, m.margin + m.area + m.gap, m.area, m.buttonHeight);
    for (const auto& names :
         {std::vector<const char*>(std::begin(kH8Gates), std::end(kH8Gates)),
          std::vector<const char*>(std::begin(kSeqGates), std::end(kSeqGates))}) {
        auto* page = new QWidget(m_gates);
        std::vector<QPushButton*> buttons;
        for (const char* name : names) {
            auto* b = new QPushButton(name, page);
            const std::string gate = name;
            connect(b, &QPushButton::clicked, this, [this, gate] { MoveToGate(gate); });
            buttons.push_back(b);
        }
        PlaceRow(buttons, 0, 0, m.area, m.gap, m.buttonHeight);
        m_gates->addWidget(page);
    }

    m_mode = new QPushButton(this);
    m_mode->setCheckable(true);
    m_mode->setChecked(m_shifter->SequentialMode());
    connect(m_mode, &QPushButton::toggled, this, [this](bool sequential) {
        m_shifter->SetSequentialMode(sequential);
        m_area->Follow();
        UpdateModeButtons();
    });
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
    PlaceRow({m_mode, m_plug}, m.margin, m.margin + m.area + m.gap + m.buttonHeight + m.gap, m.area,
             m.gap, m.buttonHeight);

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
    m_mode->setText(
        QString::fromUtf8(i18n::Tr(sequential ? N_("Mode: sequential") : N_("Mode: H8"))));
    m_plug->setText(
        QString::fromUtf8(i18n::Tr(m_host.Attached(m_path) ? N_("Unplug") : N_("Plug in"))));
    m_gates->setCurrentIndex(sequential ? 1 : 0);
}

void LeverPadWindow::StartDemo() {
    m_demoStep = 0;
    // The link starts a second after the shifter is found; begin after it.
    QTimer::singleShot(1800, this, [this] { m_demo.start(700); });
}

SimulatorWindow::SimulatorWindow(ShifterWindow& dialog, sim::SimulatedHidHost& host,
                                 std::string path, double scale)
    : m_dialog(dialog) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_dialog.setParent(this);
    layout->addWidget(&m_dialog, 0, Qt::AlignTop);
    m_pad = new LeverPadWindow(host, std::move(path), this, scale);
    layout->addWidget(m_pad, 0, Qt::AlignTop);
    setWindowTitle(m_dialog.windowTitle());
    setWindowIcon(m_dialog.windowIcon());
    // One window, one look: the pad's controls as light as the dialog's.
    setPalette(LightPalette());
    connect(&m_dialog, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    // The dialog's Close button (or a signal) closes this window too.
    connect(&m_dialog, &ShifterWindow::Closed, this, &QWidget::close);
}

SimulatorWindow::~SimulatorWindow() {
    // The dialog's session deletes it, not this window.
    m_dialog.hide();
    m_dialog.setParent(nullptr);
}

void SimulatorWindow::closeEvent(QCloseEvent* event) {
    // The title bar's close runs the dialog's close handler, once; the
    // dialog may keep itself open (lines not yet applied), and this window
    // with it.
    if (!m_dialog.close()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace korvex::qtwin
