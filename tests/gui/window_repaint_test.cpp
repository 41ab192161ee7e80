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

#include "desktop/panel_overlay.h"
#include "fake_link_window.h"

namespace korvex::qtwin {
namespace {

class PartialRepaint : public FakeLinkWindow, public ::testing::Test {
protected:
    // A linked shifter in sequential mode, its stored values taken (Skip):
    // the active panel with lines, frame, cross-hair, boxes and tiles, and no
    // gear-zone search to change the state between two drawings of the same
    // moment. The map holds a trace of the lever's reports.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Link());
        ASSERT_NO_FATAL_FAILURE(AtRest(kSequential));
        // Device order of 80, 170, 60, 120, 180, 70, 130, 190 in tune order.
        ASSERT_NO_FATAL_FAILURE(SkipCalibration({170, 80, 190, 130, 70, 180, 120, 60}, {150, 100}));
        auto& d = Dialog();
        ASSERT_EQ(d.Values().Tune(), (std::array<int, 8>{80, 170, 60, 120, 180, 70, 130, 190}));
        std::vector<Bytes> trace;
        for (int i = 6; i < 250; i += 3)
            trace.push_back(LeverAt(i, (i * 7) % 244 + 6, kSequential));
        clock.Advance(40);
        ASSERT_NO_FATAL_FAILURE(Arrive(trace));
        ASSERT_EQ(d.SeqStep(), STEP_SEQ_TEST);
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
        ASSERT_NO_FATAL_FAILURE(Arrive({LeverAt(t.x, t.y, kSequential | t.gates << 8)}));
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
