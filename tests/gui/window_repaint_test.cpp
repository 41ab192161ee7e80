// The window hands the screen only the areas of its client surface that
// changed; what the screen shows must still be what a repaint of the whole
// window shows, pixel for pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <array>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "desktop/desktop_session.h"
#include "desktop/panel_overlay.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "support/wait_until.h"
#include "tests/link/fake_hid.h"

namespace korvex::qtwin {
namespace {

using korvex::testing::Bytes;
using korvex::testing::FakeDeviceState;
using korvex::testing::FakeHidHost;

// A report of 12 bytes: the given head, zeros after it.
Bytes Report(std::initializer_list<std::uint8_t> head) {
    Bytes b(head);
    b.resize(12, 0);
    return b;
}
// A status report in sequential mode: the lever at x, y, the sequential
// gates (bit 0 "-", bit 1 "+") pressed.
Bytes Sequential(int x, int y, std::uint32_t gates = 0) {
    const auto b = [](int v) { return static_cast<std::uint8_t>(v); };
    return Report({1, 0, b(0x04 | gates), b(x), b(y), b(x), b(y), b(x), b(y), b(x), b(y), 9});
}

class PartialRepaint : public ::testing::Test {
protected:
    // A linked shifter in sequential mode, its stored values taken (Skip):
    // the active panel with lines, frame, cross-hair, boxes and tiles, and no
    // gear-zone search to change the state between two drawings of the same
    // moment. The map holds a trace of the lever's reports.
    void SetUp() override {
        dev = host.Attach("/dev/hidraw0");
        session = std::make_unique<DesktopSession>(&host, diag, SessionOptions{}, &clock, &timers);
        auto& d = session->Dialog();
        session->DeliverTimer(kTimerDetect);
        ASSERT_TRUE(d.LinkOpen());
        ASSERT_NO_FATAL_FAILURE(Arrive({Report({2, 0, 0x08, 0x81, 0x7B, 0xC1})}));
        clock.Advance(1000);
        session->DeliverTimer(kTimerLinkStart);
        ASSERT_NO_FATAL_FAILURE(Arrive({Report({2, 0, 0x0B, 0, 0x4B, 0x1C, 0xFD, 0x06})}));
        // The mode switch, then the calibration step after its skip window.
        clock.Advance(1000);
        ASSERT_NO_FATAL_FAILURE(Arrive({Sequential(128, 128)}));
        clock.Advance(1000);
        ASSERT_NO_FATAL_FAILURE(Arrive({Sequential(128, 128)}));
        ASSERT_EQ(session->Window().GetText(res::id::kAdjust), "Skip");
        d.OnButtonClicked(res::id::kAdjust);
        // Device order of 80, 170, 60, 120, 180, 70, 130, 190 in tune order.
        ASSERT_NO_FATAL_FAILURE(
            Arrive({Report({2, 0, 0x7E, 0, 170, 80, 190, 130, 70, 180, 120, 60}),
                    Report({2, 0, 0x86, 0, 150, 100})}));
        ASSERT_EQ(d.Values().Tune(), (std::array<int, 8>{80, 170, 60, 120, 180, 70, 130, 190}));
        std::vector<Bytes> trace;
        for (int i = 6; i < 250; i += 3) trace.push_back(Sequential(i, (i * 7) % 244 + 6));
        clock.Advance(40);
        ASSERT_NO_FATAL_FAILURE(Arrive(trace));
        ASSERT_EQ(d.SeqStep(), STEP_SEQ_TEST);
    }

    // The shifter sends these reports; the reader hands them over and the
    // tick takes them (and draws).
    void Arrive(const std::vector<Bytes>& reports) {
        const auto& ring = std::as_const(session->Dialog()).Link().Input();
        const int expected =
            (ring.WriteIndex() + static_cast<int>(reports.size())) % InputRing::kSlots;
        for (const Bytes& r : reports) dev->PushReport(r);
        ASSERT_TRUE(korvex::testing::WaitUntil([&] { return ring.WriteIndex() == expected; }));
        session->DeliverTimer(kTimerTick);
    }

    ~PartialRepaint() override {
        session->Window().close();
        session.reset();
    }

    // What the screen holds for the window now.
    QImage Screen() {
        QApplication::processEvents();
        ShifterWindow& w = session->Window();
        return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The whole window painted afresh, children included.
    QImage Whole() {
        return session->Window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    ManualClock clock{10000};
    ManualTimers timers;
    RecordingDiagnostics diag;
    FakeHidHost host{&clock};
    std::shared_ptr<FakeDeviceState> dev;
    std::unique_ptr<DesktopSession> session;
};

TEST_F(PartialRepaint, TheScreenMatchesAWholeRepaint) {
    ShifterWindow& w = session->Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    struct Tick {
        int advanceMs, x, y;
        std::uint32_t gates;
    } ticks[] = {
        {40, 0x80, 0x40, 0},  {40, 0x80, 0x40, 0},  // the cross-hair turns
        {40, 0x30, 0xC0, 1},  {0, 0x30, 0xC0, 1},   // the lever moves, a gate engages
        {500, 0xE0, 0x20, 2}, {40, 0x20, 0xE0, 0},  // far across the map
        {40, 0x80, 0x80, 0},  {0, 0x80, 0x80, 0},   // nothing at all changes
    };
    for (const Tick& t : ticks) {
        clock.Advance(t.advanceMs);
        ASSERT_NO_FATAL_FAILURE(Arrive({Sequential(t.x, t.y, t.gates)}));
        const QImage shown = Screen();

        // The same moment drawn by a repaint of the whole window, every
        // control and panel piece included, from scratch.
        const QImage whole = Whole();
        ASSERT_EQ(shown.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != whole.pixel(x, y)) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << "after the tick at " << clock.TimeGetTime();
    }
}

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A tick that changes only the map repaints the map's piece: not the window,
// nor the group box and the labels beneath the map.
TEST_F(PartialRepaint, AChangeInsideAPanelRepaintsThatPanelAlone) {
    ShifterWindow& w = session->Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto& d = session->Dialog();
    d.RefreshDisplay(false, 0x80, 0x40);
    QApplication::processEvents();

    const QRect map = w.Overlay().Places().front();
    const QList<QWidget*> children = w.findChildren<QWidget*>();
    std::vector<std::unique_ptr<PaintCounter>> beneath;
    for (QWidget* c : children) {
        if (c->isVisible() && c->geometry().intersects(map) &&
            qobject_cast<PanelPiece*>(c) == nullptr) {
            beneath.push_back(std::make_unique<PaintCounter>(c));
        }
    }
    ASSERT_FALSE(beneath.empty());  // the group box around the map at least
    PaintCounter window(&w);
    PanelPiece* piece = nullptr;
    for (PanelPiece* p : w.Overlay().Pieces()) {
        if (p->geometry().intersects(map)) piece = p;
    }
    ASSERT_NE(piece, nullptr);
    PaintCounter mapPiece(piece);

    // The cross-hair turns, nothing else changes.
    clock.Advance(40);
    d.RefreshDisplay(false, 0x80, 0x40);
    const QImage shown = Screen();
    EXPECT_GE(mapPiece.paints, 1);
    EXPECT_EQ(window.paints, 0);
    for (const auto& c : beneath) EXPECT_EQ(c->paints, 0);

    EXPECT_EQ(Whole(), shown);
}

}  // namespace
}  // namespace korvex::qtwin
