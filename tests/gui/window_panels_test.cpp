// The window's own faults: the drawn panels over the group boxes, drawing at
// the device's pixels, the serial number box, the keyboard, the status line,
// tooltips and the names of the drawn places.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "desktop/desktop_session.h"
#include "desktop/panel_overlay.h"
#include "display/panel_places.h"
#include "fake_link_window.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"

namespace korvex::qtwin {
namespace {

namespace id = res::id;

class Panels : public ::testing::Test {
protected:
    void Start(SessionOptions options = {}) {
        session = std::make_unique<DesktopSession>(nullptr, diag, options, &clock, &timers);
        // The first tick draws the (blank) panel and tells the status.
        session->DeliverTimer(kTimerTick);
    }
    ShifterWindow& Window() { return session->Window(); }
    CZentraGearShiftDlg& Dlg() { return session->Dialog(); }
    Rgb SurfacePixel(int x, int y) { return Window().ClientSurface().Pixel(x, y); }
    void ShowActive() {
        Window().show();
        QApplication::setActiveWindow(&Window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    }

    ManualClock clock;
    ManualTimers timers;
    RecordingDiagnostics diag;
    std::unique_ptr<DesktopSession> session;
};

// Relative luminance and contrast ratio of two colours (WCAG 2).
double Luminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(Panels, DrawnPanelsLieOverTheGroupBoxes) {
    for (unsigned dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        SessionOptions options;
        options.dpiX = options.dpiY = dpi;
        Start(options);
        Dlg().RefreshDisplay(true, 0, 0);
        const QImage shown = Window().grab().toImage();
        if (dpi == 96) {
            // The top frame line of "Korvex Analog Axis" runs across the map here.
            EXPECT_EQ(shown.pixel(100, 31) & 0xFFFFFF, SurfacePixel(100, 31));
        }
        for (const panel::Place& p : panel::PanelPlaces(Dlg().ScaleX(), Dlg().ScaleY())) {
            for (int y = p.rect.top; y < p.rect.bottom; ++y) {
                for (int x = p.rect.left; x < p.rect.right; ++x) {
                    ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, SurfacePixel(x, y))
                        << panel::PlaceName(p) << " at " << x << "," << y;
                }
            }
        }
        session.reset();
    }
}

TEST_F(Panels, APixelRatioOfTwoDrawsAtTheDevicesPixels) {
    SessionOptions options;
    options.pixelRatio = 2.0;
    Start(options);
    // Laid out like 96 DPI in window coordinates, drawn at 192 DPI.
    EXPECT_EQ(Window().size(), QSize(807, 471));
    EXPECT_EQ(Window().ClientSurface().Width(), 2 * 807);
    EXPECT_DOUBLE_EQ(Dlg().ScaleX(), 2.0);
    // What the window paints on a device of ratio 2 is the surface pixel
    // for pixel: the firmware box's outline is one device pixel wide.
    QImage device(Window().ClientSurface().Width(), Window().ClientSurface().Height(),
                  QImage::Format_RGB32);
    device.setDevicePixelRatio(2.0);
    Window().render(&device);
    const int left = 430 * 2, top = 190 * 2 + 10;
    EXPECT_EQ(device.pixel(left, top) & 0xFFFFFF, 0u);
    EXPECT_EQ(device.pixel(left + 1, top) & 0xFFFFFF, 0xFFFFFFu);
    for (const panel::Place& p : panel::PanelPlaces(Dlg().ScaleX(), Dlg().ScaleY())) {
        for (int y = p.rect.top; y < p.rect.bottom; y += 3) {
            for (int x = p.rect.left; x < p.rect.right; x += 3) {
                ASSERT_EQ(device.pixel(x, y) & 0xFFFFFF, SurfacePixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(FitScale, AWindowLargerThanTheScreenIsMadeToFit) {
    EXPECT_DOUBLE_EQ(FitScale(1.0, 1280, 800), 1.0);
    const double fitted = FitScale(2.0, 1280, 800);
    EXPECT_LT(fitted, 2.0);
    EXPECT_GE(fitted, 1.4);
    // The fitted window is within the screen, one step more is not.
    const auto fits = [](double scale) { return FitScale(scale, 1280, 800) == scale; };
    EXPECT_TRUE(fits(fitted));
    EXPECT_FALSE(fits(fitted + 0.05));
    EXPECT_DOUBLE_EQ(FitScale(4.0, 100, 100), 0.5);  // never below 0.5
    EXPECT_DOUBLE_EQ(FitScale(2.0, 0, 0), 2.0);      // nothing known
}

TEST_F(Panels, SerialNumberIsReadableSelectableAndUnchangeable) {
    Start();
    ShowActive();
    ShifterWindow& w = Window();
    w.SetText(id::kSerialEdit, "729K117B000123");
    w.Enable(id::kSerialEdit, false);  // as the link start does
    auto* edit = qobject_cast<QLineEdit*>(w.Control(id::kSerialEdit));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(w.IsEnabled(id::kSerialEdit));
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());

    // Contrast of the darkest text pixel against the box's background.
    const QImage shown = edit->grab().toImage();
    const QRgb background = shown.pixel(shown.width() - 4, shown.height() / 2);
    double best = 1.0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 4; x < shown.width() / 2; ++x)
            best = std::max(best, Contrast(shown.pixel(x, y), background));
    }
    EXPECT_GE(best, 4.5);

    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 1000));
    edit->selectAll();
    EXPECT_EQ(edit->selectedText(), "729K117B000123");
    QTest::keyClicks(edit, "xyz");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(w.GetText(id::kSerialEdit), "729K117B000123");
    // Enter keeps its rule: the focus goes to the dialog, nothing is sent.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &w);
}

TEST_F(Panels, TabReachesEveryVisibleEnabledButtonInTemplateOrder) {
    Start();
    ShifterWindow& w = Window();
    // A linked shifter's state: the step buttons shown and enabled.
    for (int button : {id::kAdjust, id::kReTest, id::kApply, id::kClose}) {
        w.Show(button, true);
        w.Enable(button, true);
    }
    ShowActive();
    std::vector<int> expected;
    for (const auto& c : res::kControls) {
        if (c.tabStop && c.id >= 0 && w.IsVisible(c.id) && w.Control(c.id)->isEnabled()) {
            expected.push_back(c.id);
        }
    }
    w.Control(expected.front())->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Control(expected.front())->hasFocus(); }, 1000));
    std::vector<int> order;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        int focused = -1;
        for (int i2 : w.Ids()) {
            if (w.Control(i2) == QApplication::focusWidget()) focused = i2;
        }
        order.push_back(focused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, expected);
    // Escape keeps the window open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(Panels, StatusLineToolTipsAndNamesOfTheDrawnPlaces) {
    Start();
    ShifterWindow& w = Window();
    EXPECT_EQ(w.StatusText().toStdString(), "No shifter found: connect it");
    EXPECT_TRUE(w.LinkProblemText().isEmpty());
    for (int button : {id::kAdjust, id::kReTest, id::kApply, id::kClose}) {
        EXPECT_FALSE(w.Control(button)->toolTip().isEmpty()) << button;
    }
    // The places are described only while assistive technology listens (the
    // map's description would change with every report), and at once when it
    // starts listening.
    ASSERT_FALSE(QAccessible::isActive());
    for (const auto& [place, widget] : w.Regions()) {
        EXPECT_TRUE(widget->accessibleDescription().isEmpty());
    }
    struct Listening {
        Listening() { QAccessible::setActive(true); }
        ~Listening() { QAccessible::setActive(false); }
    } listening;
    std::vector<std::string> names;
    for (const auto& [place, widget] : w.Regions()) {
        names.push_back(widget->accessibleName().toStdString());
        EXPECT_FALSE(widget->accessibleDescription().isEmpty()) << names.back();
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Lever map"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Calibration step"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Gate R"), names.end());
}

// The step group's title ("Calibration, Test and Fine-tune" once enlarged)
// lies above every drawn panel at every scale, so none paints over it, and
// below the serial number group.
TEST_F(Panels, TheStepGroupsTitleStaysClearOfTheDrawnPanels) {
    for (const auto& [dpi, ratio] :
         {std::pair{96u, 1.0}, {120u, 1.0}, {144u, 1.0}, {192u, 1.0}, {96u, 2.0}}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI, pixel ratio " + std::to_string(ratio));
        SessionOptions options;
        options.dpiX = options.dpiY = dpi;
        options.pixelRatio = ratio;
        Start(options);
        Dlg().RefreshDisplay(true, 0, 0);
        auto* group = qobject_cast<QGroupBox*>(Window().Control(id::kStepGroup));
        ASSERT_NE(group, nullptr);
        const QRect title(group->pos(), QSize(group->width(), group->fontMetrics().height()));
        for (const panel::Place& p : panel::PanelPlaces(Dlg().ScaleX(), Dlg().ScaleY())) {
            const QRect place(
                QPoint(static_cast<int>(p.rect.left / ratio), static_cast<int>(p.rect.top / ratio)),
                QPoint(static_cast<int>((p.rect.right - 1) / ratio),
                       static_cast<int>((p.rect.bottom - 1) / ratio)));
            EXPECT_FALSE(title.intersects(place)) << panel::PlaceName(p);
        }
        EXPECT_GT(title.top(), Window().Control(id::kSerialGroup)->geometry().bottom());
        session.reset();
    }
}

// The most frequent colour of an image: the ground a text stands on.
QRgb Ground(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// A desktop with a dark theme: Qt hands every widget a dark palette with
// light text. The window keeps its light ground, and every label and group
// title on it stays readable (4.5:1), in both the blank window and a linked
// one whose status line speaks.
TEST_F(Panels, UnderADarkDesktopPaletteEveryLabelStaysReadableOnTheLightGround) {
    const QPalette desktop = QApplication::palette();
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2A, 0x2A, 0x2A));
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(group, QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(group, QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    }
    QApplication::setPalette(dark);
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{desktop};

    for (unsigned dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        SessionOptions options;
        options.dpiX = options.dpiY = dpi;
        Start(options);
        Dlg().RefreshDisplay(true, 0, 0);
        ShifterWindow& w = Window();
        const QImage shown = w.grab().toImage();
        std::vector<QRect> panels;
        for (const panel::Place& p : panel::PanelPlaces(Dlg().ScaleX(), Dlg().ScaleY())) {
            panels.emplace_back(QPoint(p.rect.left, p.rect.top),
                                QPoint(p.rect.right - 1, p.rect.bottom - 1));
        }

        int texts = 0;
        for (QWidget* widget : w.findChildren<QWidget*>()) {
            if (widget->parentWidget() != &w || widget->isHidden()) continue;
            QRect at;
            QString text;
            if (auto* l = qobject_cast<QLabel*>(widget)) {
                text = l->text();
                at = l->geometry();
            } else if (auto* g = qobject_cast<QGroupBox*>(widget)) {
                // The title's strip, where the frame's top line gives way.
                text = g->title();
                at = QRect(g->x(), g->y(), g->width(), g->fontMetrics().height());
            }
            if (text.isEmpty()) continue;
            // What a drawn panel covers is the panel's, not the label's.
            QRegion own(at & shown.rect());
            for (const QRect& p : panels) own -= p;
            const QRect part = own.boundingRect();
            if (part.isEmpty() || own.rectCount() != 1) continue;
            ++texts;
            const QImage crop = shown.copy(part);
            const QRgb ground = Ground(crop);
            EXPECT_EQ(ground, 0xF0F0F0u) << text.toStdString();
            double best = 0;
            for (int y = 0; y < crop.height(); ++y) {
                for (int x = 0; x < crop.width(); ++x) {
                    best = std::max(best, Contrast(crop.pixel(x, y), ground));
                }
            }
            EXPECT_GE(best, 4.5) << text.toStdString();
        }
        EXPECT_GE(texts, 10);

        // The ground just outside every panel is the dialog's light grey or
        // a group box's frame, never dark.
        for (const QRect& p : panels) {
            for (const QPoint at :
                 {QPoint(p.left() - 3, p.center().y()), QPoint(p.right() + 3, p.center().y()),
                  QPoint(p.center().x(), p.bottom() + 3)}) {
                if (!shown.rect().contains(at)) continue;
                if (std::any_of(panels.begin(), panels.end(),
                                [&](const QRect& q) { return q.contains(at); })) {
                    continue;
                }
                EXPECT_LT(Contrast(shown.pixel(at), 0xF0F0F0), 1.6)
                    << at.x() << "," << at.y() << " is "
                    << QColor(shown.pixel(at)).name().toStdString();
            }
        }
        session.reset();
    }
}

// The status line holds its longest texts (four lines in a fine-tune step,
// the push count with the gain in a sequential calibration, a pass without a
// sample with the gain search in the H8 calibration) without cutting any
// off, in the box it has beside the step boxes. The gain byte 0x43 gives the
// widest gain text.
class StatusLine : public FakeLinkWindow, public ::testing::Test {
protected:
    void ExpectHeld(const char* name) {
        QLabel* status = nullptr;
        for (QLabel* l : Window().findChildren<QLabel*>()) {
            if (l->accessibleName() == "Status") status = l;
        }
        ASSERT_NE(status, nullptr);
        Window().AfterDialogEvent();
        ASSERT_FALSE(Window().StatusText().isEmpty()) << name;
        EXPECT_LE(status->heightForWidth(status->width()), status->height())
            << name << ": " << Window().StatusText().toStdString();
    }
};

TEST_F(StatusLine, HoldsItsLongestTexts) {
    ASSERT_NO_FATAL_FAILURE(Link());
    // The H8 calibration: every gate passed, and no sample from the pass.
    ASSERT_NO_FATAL_FAILURE(AtRest(0, 0x43));
    for (int gate = 0; gate < 8; ++gate) {
        ASSERT_NO_FATAL_FAILURE(Arrive({LeverAt(128, 128, 1u << gate, 0x43)}));
        ASSERT_NO_FATAL_FAILURE(Arrive({LeverAt(128, 128, 0, 0x43)}));
    }
    ASSERT_EQ(Dialog().H8Step(), STEP_H8_CALIBRATION);
    ASSERT_NO_FATAL_FAILURE(ExpectHeld("H8 calibration"));

    // The sequential calibration, pushes counted.
    ASSERT_NO_FATAL_FAILURE(AtRest(kSequential, 0x43));
    ASSERT_NO_FATAL_FAILURE(Arrive({LeverAt(128, 30, kSequential, 0x43)}));
    ASSERT_NO_FATAL_FAILURE(Arrive({LeverAt(128, 230, kSequential, 0x43)}));
    ASSERT_EQ(Dialog().SeqStep(), STEP_SEQ_CALIBRATION);
    ASSERT_NO_FATAL_FAILURE(ExpectHeld("sequential calibration"));

    // Back in H8: Skip, Skip, a line moved in the fine-tune step.
    ASSERT_NO_FATAL_FAILURE(AtRest(0, 0x43));
    ASSERT_NO_FATAL_FAILURE(SkipCalibration({170, 86, 150, 110, 70, 150, 110, 70}, {168, 72}));
    ASSERT_NO_FATAL_FAILURE(Arrive({LeverAt(128, 128, 0, 0x43)}));
    ASSERT_EQ(Window().GetText(id::kReTest), "Skip");
    Dialog().OnButtonClicked(id::kReTest);
    ASSERT_NO_FATAL_FAILURE(Arrive({LeverAt(128, 128, 0, 0x43)}));
    ASSERT_EQ(Dialog().H8Step(), STEP_H8_FINE_TUNE);
    ASSERT_TRUE(Dialog().OnTuneKey(TuneKey::Tab, false));
    ASSERT_TRUE(Dialog().OnTuneKey(TuneKey::Left, false));
    ASSERT_TRUE(Dialog().TuneEditor().Edited());
    ASSERT_NO_FATAL_FAILURE(ExpectHeld("fine-tune, lines moved"));
}

}  // namespace
}  // namespace korvex::qtwin
