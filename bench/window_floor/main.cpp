// The least a window with the program's tick can cost: the oracle the idle
// window's CPU share is measured against, in the same run (scripts/bench.sh
// --window). It does what the idle window cannot avoid and nothing else: a
// precise 40 ms timer restarted at the end of each tick, the tick's 2 ms
// pause, and a turning cross of about 40 x 40 pixels drawn into an image and
// repainted through an opaque child widget, as the lever map's piece is, with
// the program's X11 setting. No link, no reader thread, no zone search, no
// text.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

constexpr int kTickMs = 40;
constexpr int kPauseMs = 2;
constexpr int kMapLeft = 20, kMapTop = 27, kMapSize = 256;

class MapPiece final : public QWidget {
public:
    MapPiece(QWidget* parent, const QImage& image) : QWidget(parent), m_image(image) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        for (const QRect& r : event->region()) p.drawImage(r, m_image, r);
    }

private:
    const QImage& m_image;
};

class FloorWindow final : public QWidget {
public:
    FloorWindow() : m_image(kMapSize, kMapSize, QImage::Format_RGB32) {
        m_image.fill(0x202020);
        resize(600, 420);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_piece = new MapPiece(this, m_image);
        m_piece->setGeometry(kMapLeft, kMapTop, kMapSize, kMapSize);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start(kTickMs);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(0xF0, 0xF0, 0xF0));
    }

private:
    // Kept a call of its own: callgrind counts the ticks by its calls
    // (scripts/window-instructions.sh).
    [[gnu::noinline]] void Tick() {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
        // The cross turns one degree per 10 ms, as the map's does.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const double angle =
            static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() /
                                10 % 360) *
            3.14159265359 / 180;
        const QRect area(kMapSize / 2 - 20, kMapSize / 2 - 20, 41, 41);
        {
            QPainter p(&m_image);
            p.fillRect(area, QColor(0x20, 0x20, 0x20));
            p.setPen(QColor(0, 127, 223));
            const QPointF c(kMapSize / 2.0, kMapSize / 2.0);
            const QPointF arm(19 * std::cos(angle), 19 * std::sin(angle));
            p.drawLine(c - arm, c + arm);
            p.drawLine(c - QPointF(-arm.y(), arm.x()), c + QPointF(-arm.y(), arm.x()));
        }
        m_piece->update(area);
        m_timer.start(kTickMs);
    }

    QImage m_image;
    MapPiece* m_piece = nullptr;
    QTimer m_timer;
};

}  // namespace

int main(int argc, char** argv) {
    // As the program does: plain image requests rather than shared memory.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    FloorWindow window;
    window.show();
    return QApplication::exec();
}
