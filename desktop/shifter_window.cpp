#include "desktop/shifter_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "desktop/app_icon.h"
#include "desktop/fitted_font.h"
#include "desktop/games_box.h"
#include "desktop/panel_overlay.h"
#include "desktop/tune_keys.h"
#include "display/panel_places.h"
#include "i18n/shown_text.h"
#include "i18n/translate.h"
#include "shell/gear_shift_dlg.h"
#include "shell/status_text.h"

namespace korvex::qtwin {

namespace {

using res::ControlKind;

// Whether four pixels of a row equal what is shown there, in two words.
bool SameFour(const std::uint32_t* now, const std::uint32_t* shown) {
    std::uint64_t a[2], b[2];
    std::memcpy(a, now, sizeof a);
    std::memcpy(b, shown, sizeof b);
    return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
}

// The first pixel from the left where a row of width pixels differs from
// what is shown, four at a time; the row differs somewhere.
int FirstDifferent(const std::uint32_t* now, const std::uint32_t* shown, int width) {
    int a = 0;
    while (a + 4 <= width && SameFour(now + a, shown + a)) a += 4;
    while (now[a] == shown[a]) ++a;
    return a;
}

// The same from the right, not going left of first (a pixel that differs).
int LastDifferent(const std::uint32_t* now, const std::uint32_t* shown, int first, int width) {
    int b = width - 1;
    while (b - 3 > first && SameFour(now + b - 3, shown + b - 3)) b -= 4;
    while (now[b] == shown[b]) --b;
    return b;
}

// The status line: below the step pictures, right of the step group box,
// above the Close button (panel pixels, scaled like the panels), so nothing
// of the drawn panels moves.
constexpr int kProblemLeft = 588, kProblemTop = 312, kProblemWidth = 212, kProblemHeight = 112;

// What each button does, whatever its caption says at the moment.
const char* ToolTip(int id) {
    switch (id) {
        case res::id::kAdjust:
            return N_(
                "Skip: use the calibration stored in the shifter.\n"
                "Adjust: calibrate this mode again.");
        case res::id::kReTest:
            return N_("Skip: count this test as passed.\nReTest: run the test again.");
        case res::id::kApply:
            return N_("Store the moved lines in the shifter");
        case res::id::kAnalogMode:
            return N_("Switch the shifter's analog mode");
        case res::id::kClose:
            return N_("Give the shifter back its own gain and close");
        default:
            return nullptr;
    }
}

QFont DialogFont(unsigned dpiY) {
    QFont f;
    // Metric-compatible faces of the usual dialog font first; DejaVu Sans is
    // always there on Debian.
    f.setFamilies({"Tahoma", "Segoe UI", "Liberation Sans", "Nimbus Sans", "Arimo", "DejaVu Sans"});
    f.setPixelSize(MulDiv(8, static_cast<int>(dpiY), 72));
    f.setStyleHint(QFont::SansSerif);
    return f;
}

}  // namespace

QPalette LightPalette() {
    // The drawn panels sit on the dialog's light grey ground and the map,
    // tiles and step boxes keep their own colours: the controls between them
    // take the same light palette whatever the desktop's theme, so that a
    // dark theme does not turn their text light on that ground.
    const QColor ground(0xF0, 0xF0, 0xF0);
    QPalette p(ground, ground);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, Qt::black);
        p.setColor(group, QPalette::Text, Qt::black);
        p.setColor(group, QPalette::ButtonText, Qt::black);
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::Highlight, QColor(0x00, 0x78, 0xD7));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, QColor(0x6D, 0x6D, 0x6D));
    }
    // Greyed text still 4.5:1 against the ground.
    const QColor greyed(0x6D, 0x6D, 0x6D);
    p.setColor(QPalette::Disabled, QPalette::WindowText, greyed);
    p.setColor(QPalette::Disabled, QPalette::Text, greyed);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, greyed);
    p.setColor(QPalette::Disabled, QPalette::Base, ground);
    return p;
}

ShifterWindow::ShifterWindow(const WindowOptions& options, QWidget* parent)
    : QWidget(parent), m_options(options), m_base(BaseUnitsForDpi(options.dpiX, options.dpiY)) {
    const int width = DluToPixelsX(res::kDialogWidthDlu, m_base);
    const int height = DluToPixelsY(res::kDialogHeightDlu, m_base);
    if (!(m_options.pixelRatio >= 1.0 && m_options.pixelRatio <= 8.0)) m_options.pixelRatio = 1.0;
    m_surface = PixelSurface(static_cast<int>(width * m_options.pixelRatio),
                             static_cast<int>(height * m_options.pixelRatio), 0xF0F0F0);
    setFixedSize(width, height);
    setWindowTitle(QString::fromUtf8(res::kTemplateCaption.data(),
                                     static_cast<int>(res::kTemplateCaption.size())));
    setWindowIcon(AppIcon());
    setPalette(LightPalette());
    setFont(DialogFont(options.dpiY));
    setMouseTracking(true);
    // The surface covers the whole client area: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The dialog itself can hold the keyboard focus (Enter in the serial box).
    setFocusPolicy(Qt::ClickFocus);
    BuildControls();
    installEventFilter(this);
    QAccessible::installActivationObserver(this);
}

ShifterWindow::~ShifterWindow() { QAccessible::removeActivationObserver(this); }

void ShifterWindow::BuildControls() {
    for (const res::ControlTemplate& c : res::kControls) {
        // The template's English caption is what the dialog reads back; the
        // control shows it in the user's language.
        const std::string source(c.caption);
        const std::string shown = i18n::TranslateShown(source);
        const QString caption = QString::fromStdString(shown);
        QWidget* w = nullptr;
        switch (c.kind) {
            case ControlKind::PushButton:
            case ControlKind::PushLikeCheckBox: {
                auto* b = new QPushButton(caption, this);
                b->setAutoDefault(false);
                b->setDefault(false);
                if (c.kind == ControlKind::PushLikeCheckBox) b->setCheckable(true);
                if (const char* tip = ToolTip(c.id))
                    b->setToolTip(QString::fromUtf8(i18n::Tr(tip)));
                if (c.id >= 0) {
                    const int id = c.id;
                    connect(b, &QPushButton::clicked, this, [this, id] { Click(id); });
                }
                w = b;
                break;
            }
            case ControlKind::StaticText:
            case ControlKind::StaticTextTwoLines: {
                auto* l = new QLabel(caption, this);
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                l->setTextFormat(Qt::PlainText);
                l->setWordWrap(c.kind == ControlKind::StaticTextTwoLines);
                l->setAttribute(Qt::WA_TransparentForMouseEvents);
                w = l;
                break;
            }
            case ControlKind::GroupBox: {
                // QGroupBox, like a Windows group box, shows "&&" as one "&".
                auto* g = new QGroupBox(caption, this);
                g->setAttribute(Qt::WA_TransparentForMouseEvents);
                w = g;
                break;
            }
            case ControlKind::EditBox: {
                // The serial number is shown, never edited: read-only rather
                // than disabled, so it stays readable and can be selected
                // and copied. Its enable state is kept apart (see Enable).
                auto* e = new QLineEdit(caption, this);
                e->setReadOnly(true);
                e->setAccessibleName(QString::fromUtf8(i18n::Tr(N_("Serial number"))));
                w = e;
                break;
            }
        }
        const PixelRect r = ControlRect(c, m_base);
        w->setGeometry(r.left, r.top, r.Width(), r.Height());
        w->setEnabled(c.enabled || c.kind == ControlKind::EditBox);
        if (c.kind == ControlKind::EditBox) m_serialEnabled = c.enabled;
        if (c.id == res::id::kClose) {
            m_closeEnabled = c.enabled;
            w->setEnabled(true);
        }
        if (!c.visible) w->hide();
        // Tab order is creation order, which is template order; only the
        // template's tab stops take the keyboard focus.
        w->setFocusPolicy(c.tabStop ? Qt::StrongFocus : Qt::NoFocus);
        w->installEventFilter(this);
        m_widgets.push_back(w);
        if (c.id >= 0) {
            m_byId[c.id] = w;
            m_ids.push_back(c.id);
            if (shown != source && !qobject_cast<QLineEdit*>(w)) m_texts[c.id] = source;
        }
    }

    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_problem->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_problem->setAccessibleName(QString::fromUtf8(i18n::Tr(N_("Status"))));
    const double sx = m_options.dpiX / 96.0;
    const double sy = m_options.dpiY * 0.985 / 96.0;
    m_problem->setGeometry(static_cast<int>(kProblemLeft * sx), static_cast<int>(kProblemTop * sy),
                           static_cast<int>(kProblemWidth * sx),
                           static_cast<int>(kProblemHeight * sy));
    m_statusFont = m_problem->font();

    PlaceRestoreButton();
    m_games = new GamesBox(this, sx, sy);

    // Last child: above every control.
    // A piece paints what the surface holds and never asks the dialog to
    // redraw; what it paints of our own update is no longer pending.
    m_overlay = new PanelOverlay(this, m_surface, m_options.pixelRatio,
                                 [this](const QRegion& painted) { m_pending -= painted; });
    m_overlay->setGeometry(rect());
}

QWidget* ShifterWindow::Control(int id) const {
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// ---- Controls ---------------------------------------------------------------

std::string ShifterWindow::GetText(int id) {
    // Looked up first: the tick asks on every pass. The line edit, which the
    // user may change, never has an entry.
    if (auto it = m_texts.find(id); it != m_texts.end()) return it->second;
    QWidget* w = Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    QString text;
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        text = b->text();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        text = l->text();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        text = g->title();
    } else {
        return {};
    }
    return m_texts[id] = text.toStdString();
}

void ShifterWindow::SetText(int id, const std::string& text) {
    // The tick writes some texts again every 40 ms: the same text needs no
    // lookup of the control, no translation and no repaint. (The line edit
    // never has an entry.)
    if (auto it = m_texts.find(id); it != m_texts.end() && it->second == text) return;
    QWidget* w = Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The serial number, never translated.
        e->setText(QString::fromStdString(text));
        return;
    }
    if (GetText(id) == text) return;
    const std::string shown = i18n::TranslateShown(text);
    const QString t = QString::fromStdString(shown);
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        b->setText(t);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
    } else {
        return;
    }
    // What the control holds now: a label keeps the text as given, and a
    // text that does not survive the round trip is read back next time. A
    // translated text reads back as the dialog wrote it.
    if (shown != text) {
        m_texts[id] = text;
    } else {
        m_texts.erase(id);
    }
}

void ShifterWindow::Enable(int id, bool enabled) {
    if (id == res::id::kSerialEdit) {
        // Read-only whatever the dialog says; disabling would grey it out.
        m_serialEnabled = enabled;
        return;
    }
    if (id == res::id::kClose) {
        // Close only ends the program, which needs no shifter: the button
        // stays usable when the dialog disables its controls for want of one.
        m_closeEnabled = enabled;
        return;
    }
    // The tick sets some states again every 40 ms; an unchanged one is left
    // alone (what a parent's state does to its children is Qt's, as ever).
    if (QWidget* w = Control(id); w && w->testAttribute(Qt::WA_ForceDisabled) == enabled) {
        w->setEnabled(enabled);
    }
}

bool ShifterWindow::IsEnabled(int id) {
    if (id == res::id::kSerialEdit) return m_serialEnabled;
    if (id == res::id::kClose) return m_closeEnabled;
    QWidget* w = Control(id);
    return w && w->isEnabled();
}

void ShifterWindow::Show(int id, bool visible) {
    if (QWidget* w = Control(id)) w->setVisible(visible);
}

bool ShifterWindow::IsVisible(int id) {
    // Its own state, whether or not the window is on screen yet.
    QWidget* w = Control(id);
    return w && !w->isHidden();
}

void ShifterWindow::SetCheck(int id, bool checked) {
    if (auto* b = qobject_cast<QPushButton*>(Control(id)); b && b->isCheckable()) {
        b->setChecked(checked);
    }
}

bool ShifterWindow::GetCheck(int id) {
    auto* b = qobject_cast<QPushButton*>(Control(id));
    return b && b->isCheckable() && b->isChecked();
}

void ShifterWindow::FocusDialog() { setFocus(Qt::OtherFocusReason); }

std::vector<int> ShifterWindow::Ids() { return m_ids; }

// ---- WindowPort ---------------------------------------------------------------

void ShifterWindow::Invalidate() {
    m_invalidated = true;
    if (!m_painting) update();
}

void ShifterWindow::SurfaceChanged() {
    // While painting, the surface is shown at the end of the same paint.
    if (m_painting) return;
    // Only what differs from what is already shown or on its way goes to the
    // screen: an idle panel changes a few small areas per tick, and a repaint
    // of the whole window with its controls would cost far more.
    ShowChanges(TakeSurfaceChanges());
}

void ShifterWindow::ShowChanges(const QRegion& changed) {
    if (changed.isEmpty()) return;
    m_pending += changed;
    // Qt repaints an opaque child only for its own update: what changed
    // inside a panel piece goes to that piece, the rest to the window.
    QRegion rest = changed;
    const QRect around = changed.boundingRect();
    for (PanelPiece* piece : m_overlay->Pieces()) {
        const QRect at = piece->geometry();
        // Most pieces lie nowhere near the change (on an idle tick, all but
        // the map's): no region arithmetic for them.
        if (!at.intersects(around)) continue;
        const QRegion inside = changed & at;
        if (inside.isEmpty()) continue;
        piece->update(inside.translated(-at.topLeft()));
        rest -= at;
    }
    if (!rest.isEmpty()) update(rest);
}

// The widget's rectangle that covers the surface's (device) pixels from
// (x0, y0) up to, not including, (x1, y1).
QRect ShifterWindow::WidgetRect(int x0, int y0, int x1, int y1) const {
    const double r = m_options.pixelRatio;
    const int left = static_cast<int>(std::floor(x0 / r));
    const int top = static_cast<int>(std::floor(y0 / r));
    const int right = static_cast<int>(std::ceil(x1 / r));
    const int bottom = static_cast<int>(std::ceil(y1 / r));
    return QRect(left, top, right - left, bottom - top);
}

QRegion ShifterWindow::TakeSurfaceChanges() {
    const int w = m_surface.Width(), h = m_surface.Height();
    const std::vector<SurfaceArea> written = m_surface.TakeWritten();
    if (m_shown.Width() != w || m_shown.Height() != h) {
        m_shown = m_surface;
        m_shown.TakeWritten();
        return WidgetRect(0, 0, w, h);
    }
    // Only where the dialog drew can the pixels differ from what is shown;
    // there, bands of rows, each reduced to the span of columns that changed.
    constexpr int kBand = 8;
    std::vector<QRect> bands;
    for (const SurfaceArea& area : written) {
        const int width = area.right - area.left;
        for (int top = area.top; top < area.bottom; top += kBand) {
            const int bottom = std::min(area.bottom, top + kBand);
            int left = area.right, right = area.left - 1;
            for (int y = top; y < bottom; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * w + area.left;
                const std::uint32_t* now = m_surface.Data() + at;
                std::uint32_t* shown = m_shown.Data() + at;
                if (std::memcmp(now, shown, sizeof(std::uint32_t) * width) == 0) continue;
                const int a = FirstDifferent(now, shown, width);
                const int b = LastDifferent(now, shown, a, width);
                left = std::min(left, area.left + a);
                right = std::max(right, area.left + b);
                std::copy(now + a, now + b + 1, shown + a);
            }
            if (right >= left) bands.push_back(WidgetRect(left, top, right + 1, bottom));
        }
    }
    // A small change (the turning cross-hair on an idle map) goes as the one
    // rectangle around it: repainting a few unchanged pixels costs less than
    // a paint and a screen update per band.
    QRect around;
    for (const QRect& band : bands) around |= band;
    constexpr int kOneRectangleArea = 64 * 64;
    if (around.width() * around.height() <= kOneRectangleArea) return QRegion(around);
    QRegion changed;
    for (const QRect& band : bands) changed += band;
    return changed;
}

void ShifterWindow::SetHandCursor() {
    setCursor(Qt::PointingHandCursor);
    m_handCursor = true;
}

void ShifterWindow::SetTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(i18n::TranslateShown(title)));
}

void ShifterWindow::EnlargeStepGroupBox() {
    QWidget* group = Control(res::id::kStepGroup);
    QWidget* adjust = Control(res::id::kAdjust);
    QWidget* reTest = Control(res::id::kReTest);
    if (!group || !adjust || !reTest) return;
    auto rect = [](QWidget* w) {
        const QRect g = w->geometry();
        return PixelRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    };
    PixelRect r = EnlargedStepGroupRect(rect(group), rect(adjust), rect(reTest),
                                        FrameOffsetForDpi(m_options.dpiX, m_options.dpiY));
    // The calibration box is drawn over the group's top: the group rises
    // until its title ends above the box, so that the title stays readable.
    if (m_dlg) {
        const int title = QFontMetrics(group->font()).height();
        for (const panel::Place& p : panel::PanelPlaces(m_dlg->ScaleX(), m_dlg->ScaleY())) {
            if (p.kind != panel::PlaceKind::CalibrationBox) continue;
            const int boxTop = static_cast<int>(std::floor(p.rect.top / m_options.pixelRatio));
            r.top = std::min(r.top, boxTop - title - 1);
        }
    }
    group->setGeometry(r.left, r.top, r.Width(), r.Height());
}

QString ShifterWindow::LinkProblemText() const {
    return m_problemShown ? m_problem->text() : QString();
}

void ShifterWindow::MakeRegions() {
    // Invisible stand-ins of the drawn places that carry state, named for
    // assistive technology; they paint nothing and take no input.
    const double r = m_options.pixelRatio;
    for (const panel::Place& p : panel::PanelPlaces(m_dlg->ScaleX(), m_dlg->ScaleY())) {
        if (p.kind == panel::PlaceKind::StepPicture) continue;
        auto* w = new QWidget(m_overlay);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
        w->setGeometry(static_cast<int>(p.rect.left / r), static_cast<int>(p.rect.top / r),
                       static_cast<int>((p.rect.right - p.rect.left) / r),
                       static_cast<int>((p.rect.bottom - p.rect.top) / r));
        w->setAccessibleName(QString::fromStdString(i18n::TranslateShown(panel::PlaceName(p))));
        w->show();
        m_regions.emplace_back(p, w);
    }
}

QString ShifterWindow::StatusText() const { return m_problem->text(); }

void ShifterWindow::ShowStatus(const std::string& english) {
    const QString shown = QString::fromStdString(i18n::TranslateShown(english));
    m_problem->setFont(FontFittingBox(m_statusFont, shown, m_problem->size()));
    m_problem->setText(shown);
}

// ---- the way back to the previous calibration ---------------------------------

namespace {

bool AskAboutRestore(QWidget* parent, const std::string& when) {
    const auto tr = [](const char* text) { return QString::fromUtf8(i18n::Tr(text)); };
    // TRANSLATORS: %s is the backup's time, "2026-12-15 11:50:00 UTC".
    const std::string question =
        i18n::Format(i18n::Tr(N_("Write the values kept at %s back into the shifter?\n\n"
                                 "What the shifter holds now is kept as a backup first.")),
                     when.c_str());
    QMessageBox box(QMessageBox::Question, tr(N_("Restore the previous calibration")),
                    QString::fromStdString(question), QMessageBox::NoButton, parent);
    // The time comes from the backup's file: never markup, never a link.
    box.setTextFormat(Qt::PlainText);
    QPushButton* restore = box.addButton(tr(N_("Restore")), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == restore;
}

}  // namespace

// In the free strip left of Close, below the status line: the dialog's
// layout is fixed, and this covers none of its controls and panels.
void ShifterWindow::PlaceRestoreButton() {
    m_restore = new QPushButton(QString::fromUtf8(i18n::Tr(N_("Restore previous..."))), this);
    m_restore->setAutoDefault(false);
    m_restore->setDefault(false);
    // Out of the Tab order: Tab belongs to the fine-tune lines.
    m_restore->setFocusPolicy(Qt::NoFocus);
    m_restore->setAccessibleName(
        QString::fromUtf8(i18n::Tr(N_("Restore the previous calibration"))));
    const QWidget* close = Control(res::id::kClose);
    const double sx = m_options.dpiX / 96.0;
    QRect r(static_cast<int>(kProblemLeft * sx), close->y(), 0, close->height());
    r.setRight(close->x() - static_cast<int>(std::lround(6 * sx)));
    for (const QWidget* w : m_widgets) {
        if (w != close && w->geometry().intersects(r)) {
            r.setLeft(w->geometry().right() + static_cast<int>(std::lround(6 * sx)));
        }
    }
    m_restore->setGeometry(r);
    m_restore->setEnabled(false);
    m_restore->hide();
    connect(m_restore, &QPushButton::clicked, this, [this] { RestorePrevious(); });
}

void ShifterWindow::UpdateRestoreButton() {
    const bool keeps = m_dlg->Backups() != nullptr;
    std::optional<BackupFound> previous;
    if (keeps && !m_dlg->RestoreWritten()) previous = m_dlg->PreviousBackup();
    std::string state = keeps ? (previous ? previous->savedAt : "-") : "";
    if (state == m_restoreState) return;
    m_restoreState = state;
    m_restore->setVisible(keeps);
    m_restore->setEnabled(previous.has_value());
    // A tooltip that looks like markup is shown as markup: the backup's time
    // comes from its file, so the text goes as plain text, escaped.
    m_restore->setToolTip(Qt::convertFromPlainText(QString::fromStdString(
        previous
            ? i18n::Format(i18n::Tr(N_("Write back the values kept at %s, the newest backup "
                                       "that differs from what the shifter holds now")),
                           BackupTimeText(previous->savedAt).c_str())
            : std::string(i18n::Tr(N_("No backup differs from what the shifter holds now"))))));
}

void ShifterWindow::RestorePrevious() {
    if (!m_dlg || m_closed) return;
    const std::optional<BackupFound> previous = m_dlg->PreviousBackup();
    if (!previous) return;
    const std::string when = BackupTimeText(previous->savedAt);
    const bool yes = m_askRestore ? m_askRestore(when) : AskAboutRestore(this, when);
    if (!yes || !m_dlg || m_closed) return;
    m_dlg->RestorePreviousBackup();
    AfterDialogEvent();
}

void ShifterWindow::AfterDialogEvent() {
    if (!m_dlg) return;
    if (m_overlay->Places().empty()) {
        std::vector<QRect> places;
        for (const panel::Place& p : panel::PanelPlaces(m_dlg->ScaleX(), m_dlg->ScaleY())) {
            places.emplace_back(QPoint(p.rect.left, p.rect.top),
                                QPoint(p.rect.right - 1, p.rect.bottom - 1));
        }
        m_overlay->SetPlaces(std::move(places));
        MakeRegions();
    }
    if (m_describePlaces) DescribePlaces();
    UpdateRestoreButton();
    m_games->Update(m_dlg->Games());
    OfferKeptLines();
    const StatusLines status = DialogStatus(*m_dlg);
    if (std::string text = status.Text(); text != m_statusText) {
        ShowStatus(text);
        m_statusText = std::move(text);
    }
    if (status.problem != m_problemShown) {
        m_problemShown = status.problem;
        m_problem->setStyleSheet(m_problemShown ? "QLabel { color: #a00000; }" : QString());
    }
}

void ShifterWindow::DescribePlaces() {
    if (!m_dlg) return;
    m_regionStates.resize(m_regions.size());
    for (std::size_t i = 0; i < m_regions.size(); ++i) {
        std::string state = panel::PlaceState(m_dlg->View(), m_regions[i].first);
        if (state == m_regionStates[i]) continue;
        m_regions[i].second->setAccessibleDescription(
            QString::fromStdString(i18n::TranslateShown(state)));
        m_regionStates[i] = std::move(state);
    }
}

void ShifterWindow::accessibilityActiveChanged(bool active) {
    // Up to date at once for a reader that starts listening.
    m_describePlaces = active;
    if (active && !m_closed) DescribePlaces();
}

// ---- events -------------------------------------------------------------------

void ShifterWindow::Click(int id) {
    if (!m_dlg || m_closed) return;
    if (id == res::id::kClose) {
        close();
        return;
    }
    if (DropsLines(id) && LinesWait()) {
        const UnappliedLines choice =
            AskAboutLines(id == res::id::kAdjust ? LinesAt::Adjust : LinesAt::ReTest);
        // The question's own event loop may have seen the window close.
        if (choice == UnappliedLines::Stay || !m_dlg || m_closed) return;
        if (choice == UnappliedLines::Apply) {
            Click(res::id::kApply);
            // A store refused (no backup could be kept) leaves the lines
            // waiting, and the status line says why: they are not dropped.
            if (LinesWait() || m_closed) return;
        }
    }
    if (!m_dlg->OnButtonClicked(id)) return;
    AfterDialogEvent();
}

bool ShifterWindow::DropsLines(int id) {
    // Adjust drops them under either caption; ReTest only when it repeats
    // the test (its Skip passes the test and keeps them).
    if (id == res::id::kAdjust) return true;
    return id == res::id::kReTest &&
           QString::fromStdString(GetText(id)).compare("ReTest", Qt::CaseInsensitive) == 0;
}

bool ShifterWindow::LinesWait() const {
    // As the dialog enables Apply, read from its state now rather than from
    // a button a tick may not have updated yet.
    return m_dlg && m_dlg->LinkOpen() && m_dlg->TuneEditor().Edited() &&
           (m_dlg->H8Step() >= STEP_H8_FINE_TUNE || m_dlg->SeqStep() >= STEP_SEQ_FINE_TUNE);
}

void ShifterWindow::paintEvent(QPaintEvent* event) {
    if (isMinimized()) {
        QPainter p(this);
        const QPixmap icon = windowIcon().pixmap(32, 32);
        p.fillRect(rect(), palette().window());
        p.drawPixmap((width() - icon.width() + 1) / 2, (height() - icon.height() + 1) / 2, icon);
        return;
    }
    // Our own update after the dialog drew shows the surface as it is; an
    // expose from outside, or an invalidation, lets the dialog redraw first.
    const bool redraw = m_invalidated || !event->region().intersects(m_pending);
    m_pending -= event->region();
    m_invalidated = false;
    if (redraw && m_dlg && !m_closed) {
        m_painting = true;
        m_dlg->OnPaint();
        m_painting = false;
    }
    // What the dialog changed outside the area being painted goes to the
    // screen with the next paint.
    ShowChanges(TakeSurfaceChanges() - event->region());
    // The surface has the device's pixels; the region is in the widget's.
    PaintSurface(*this, m_surface, m_options.pixelRatio, QPoint(0, 0), event->region());
}

QPoint ShifterWindow::DevicePoint(const QMouseEvent* event) const {
    // The dialog measures in the surface's (device) pixels.
    const QPointF pos = event->position() * m_options.pixelRatio;
    return QPoint(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
}

unsigned ShifterWindow::MouseFlags(const QMouseEvent* event) const {
    return (event->buttons() & Qt::LeftButton) ? kMouseLeftButton : 0u;
}

void ShifterWindow::mouseMoveEvent(QMouseEvent* event) {
    // The hand cursor lasts until the pointer moves again, unless the
    // dialog sets it anew for this move.
    if (m_handCursor) {
        unsetCursor();
        m_handCursor = false;
    }
    if (!m_dlg || m_closed) return;
    const QPoint pos = DevicePoint(event);
    m_dlg->OnMouseMove(MouseFlags(event), pos.x(), pos.y());
    AfterDialogEvent();
}

void ShifterWindow::mousePressEvent(QMouseEvent* event) {
    if (!m_dlg || m_closed || event->button() != Qt::LeftButton) return;
    const QPoint pos = DevicePoint(event);
    m_dlg->OnLButtonDown(MouseFlags(event), pos.x(), pos.y());
    AfterDialogEvent();
}

void ShifterWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dlg || m_closed || event->button() != Qt::LeftButton) return;
    const QPoint pos = DevicePoint(event);
    m_dlg->OnLButtonUp(MouseFlags(event), pos.x(), pos.y());
    AfterDialogEvent();
}

namespace {
const char* WhatTheAnswersDo(LinesAt at) {
    switch (at) {
        case LinesAt::Adjust:
            return N_(
                "Apply stores them before calibrating again, Discard calibrates again "
                "without them, Stay goes back.");
        case LinesAt::ReTest:
            return N_(
                "Apply stores them before testing again, Discard tests again without "
                "them, Stay goes back.");
        case LinesAt::Replug:
            return N_(
                "They were moved before the shifter was unplugged. Apply stores them now, "
                "Discard drops them.");
        case LinesAt::Close:
            break;
    }
    return N_("Apply stores them before closing, Discard closes without them, Stay goes back.");
}

UnappliedLines AskAboutUnappliedLines(QWidget* parent, LinesAt at) {
    const auto tr = [](const char* text) { return QString::fromUtf8(i18n::Tr(text)); };
    QMessageBox box(QMessageBox::Question, parent->windowTitle(),
                    tr(N_("Some boundary lines were moved but are not stored in the shifter yet.")),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(tr(WhatTheAnswersDo(at)));
    QPushButton* apply = box.addButton(tr(N_("Apply")), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(tr(N_("Discard")), QMessageBox::DestructiveRole);
    if (at == LinesAt::Replug) {
        // Nothing to go back to: the lines are stored or dropped, and
        // Escape does neither.
        box.setDefaultButton(apply);
    } else {
        QPushButton* stay = box.addButton(tr(N_("Stay")), QMessageBox::RejectRole);
        box.setDefaultButton(stay);
        box.setEscapeButton(stay);
    }
    box.exec();
    if (box.clickedButton() == apply) return UnappliedLines::Apply;
    if (box.clickedButton() == discard) return UnappliedLines::Discard;
    return UnappliedLines::Stay;
}
}  // namespace

void ShifterWindow::OfferKeptLines() {
    // The question's own event loop runs the timers, which come back here.
    if (m_offeringKept || m_closed || !m_dlg->KeptLinesWaiting()) return;
    m_offeringKept = true;
    const UnappliedLines choice = AskAboutLines(LinesAt::Replug);
    m_offeringKept = false;
    if (m_closed || !m_dlg->KeptLinesWaiting()) return;
    if (choice == UnappliedLines::Apply) {
        m_dlg->ApplyKeptLines();
    } else if (choice == UnappliedLines::Discard) {
        m_dlg->DiscardKeptLines();
    } else {
        m_dlg->LeaveKeptLines();
    }
    AfterDialogEvent();
}

UnappliedLines ShifterWindow::AskAboutLines(LinesAt at) {
    return m_askUnapplied ? m_askUnapplied(at) : AskAboutUnappliedLines(this, at);
}

void ShifterWindow::CloseWithoutAsking() {
    m_askBeforeClose = false;
    close();
}

void ShifterWindow::closeEvent(QCloseEvent* event) {
    // Closing would drop moved lines that wait for Apply: the user chooses.
    if (!m_closed && m_askBeforeClose && LinesWait()) {
        const UnappliedLines choice = AskAboutLines(LinesAt::Close);
        if (choice == UnappliedLines::Stay) {
            event->ignore();
            return;
        }
        if (choice == UnappliedLines::Apply) Click(res::id::kApply);
    }
    // The Close button, the title bar and the window manager's close all
    // come here; the dialog's close handler runs once.
    if (!m_closed) {
        m_closed = true;
        ++m_closeRuns;
        if (m_dlg) m_dlg->OnClose();
        emit Closed();
    }
    event->accept();
}

namespace {
std::optional<TuneKey> TuneKeyOf(int key) {
    switch (key) {
        case Qt::Key_Tab:
            return TuneKey::Tab;
        case Qt::Key_Backtab:
            return TuneKey::BackTab;
        case Qt::Key_Left:
            return TuneKey::Left;
        case Qt::Key_Right:
            return TuneKey::Right;
        case Qt::Key_Up:
            return TuneKey::Up;
        case Qt::Key_Down:
            return TuneKey::Down;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return TuneKey::Enter;
        case Qt::Key_Escape:
            return TuneKey::Escape;
        default:
            return std::nullopt;
    }
}
}  // namespace

std::vector<QWidget*> ShifterWindow::TabStops() const {
    std::vector<QWidget*> stops;
    for (QWidget* w : m_widgets) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->isHidden() && w->isEnabled()) {
            stops.push_back(w);
        }
    }
    return stops;
}

bool ShifterWindow::TuneKeyPressed(const QKeyEvent* key, QWidget* focused) {
    const auto tune = TuneKeyOf(key->key());
    if (!tune) return false;
    const bool shift = (key->modifiers() & Qt::ShiftModifier) != 0;
    const std::vector<QWidget*> stops = TabStops();
    const TuneKeyFocus focus{focused != nullptr, !stops.empty() && focused == stops.front(),
                             !stops.empty() && focused == stops.back(), !stops.empty()};
    switch (TakeTuneKey(*m_dlg, *tune, shift, focus)) {
        case TuneKeyResult::NotTaken:
            return false;
        case TuneKeyResult::Taken:
            return true;
        case TuneKeyResult::TakenFocusDialog:
            FocusDialog();
            return true;
        case TuneKeyResult::FocusFirstStop:
            stops.front()->setFocus(Qt::TabFocusReason);
            return true;
        case TuneKeyResult::FocusLastStop:
            stops.back()->setFocus(Qt::BacktabFocusReason);
            return true;
    }
    return false;
}

bool ShifterWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_dlg && !m_closed) {
        const auto* key = static_cast<QKeyEvent*>(event);
        DialogKey k = DialogKey::Other;
        if (key->key() == Qt::Key_Escape) {
            k = DialogKey::Escape;
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            k = DialogKey::Enter;
        }
        int focused = -1;
        QWidget* focusedControl = nullptr;
        if (QWidget* f = QApplication::focusWidget()) {
            for (const auto& [id, w] : m_byId) {
                if (w == f) {
                    focused = id;
                    focusedControl = w;
                }
            }
        }
        // The serial box keeps its own keys; elsewhere a fine-tune step
        // takes the editing keys first.
        if (focused != res::id::kSerialEdit && TuneKeyPressed(key, focusedControl)) {
            update();
            AfterDialogEvent();
            return true;
        }
        if (m_dlg->PreTranslateKeyDown(k, focused)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korvex::qtwin
