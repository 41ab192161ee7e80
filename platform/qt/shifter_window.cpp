#include "platform/qt/shifter_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <algorithm>
#include <cstring>

#include "platform/qt/app_icon.h"
#include "shell/gear_shift_dlg.h"

namespace korvex::qtwin {

namespace {

using res::ControlKind;

// Where the link problem is told: below the step tiles, right of the step
// group box, above the Close button (panel pixels, scaled like the panels).
constexpr int kProblemLeft = 588, kProblemTop = 312, kProblemWidth = 212, kProblemHeight = 112;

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

ShifterWindow::ShifterWindow(const WindowOptions& options, QWidget* parent)
    : QWidget(parent), m_options(options), m_base(BaseUnitsForDpi(options.dpiX, options.dpiY)) {
    const int width = DluToPixelsX(res::kDialogWidthDlu, m_base);
    const int height = DluToPixelsY(res::kDialogHeightDlu, m_base);
    m_surface = PixelSurface(width, height, 0xF0F0F0);
    setFixedSize(width, height);
    setWindowTitle(QString::fromUtf8(res::kTemplateCaption.data(),
                                     static_cast<int>(res::kTemplateCaption.size())));
    setWindowIcon(AppIcon());
    setFont(DialogFont(options.dpiY));
    setMouseTracking(true);
    // The surface covers the whole client area: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The dialog itself can hold the keyboard focus (Enter in the serial box).
    setFocusPolicy(Qt::ClickFocus);
    BuildControls();
    installEventFilter(this);
}

ShifterWindow::~ShifterWindow() = default;

void ShifterWindow::BuildControls() {
    for (const res::ControlTemplate& c : res::kControls) {
        const QString caption =
            QString::fromUtf8(c.caption.data(), static_cast<int>(c.caption.size()));
        QWidget* w = nullptr;
        switch (c.kind) {
            case ControlKind::PushButton:
            case ControlKind::PushLikeCheckBox: {
                auto* b = new QPushButton(caption, this);
                b->setAutoDefault(false);
                b->setDefault(false);
                if (c.kind == ControlKind::PushLikeCheckBox) b->setCheckable(true);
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
                auto* e = new QLineEdit(caption, this);
                w = e;
                break;
            }
        }
        const PixelRect r = ControlRect(c, m_base);
        w->setGeometry(r.left, r.top, r.Width(), r.Height());
        w->setEnabled(c.enabled);
        if (!c.visible) w->hide();
        // Tab order is creation order, which is template order; only the
        // template's tab stops take the keyboard focus.
        w->setFocusPolicy(c.tabStop ? Qt::StrongFocus : Qt::NoFocus);
        w->installEventFilter(this);
        m_widgets.push_back(w);
        if (c.id >= 0) {
            m_byId[c.id] = w;
            m_ids.push_back(c.id);
        }
    }

    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_problem->setStyleSheet("QLabel { color: #a00000; }");
    m_problem->setAttribute(Qt::WA_TransparentForMouseEvents);
    const double sx = m_options.dpiX / 96.0;
    const double sy = m_options.dpiY * 0.985 / 96.0;
    m_problem->setGeometry(static_cast<int>(kProblemLeft * sx), static_cast<int>(kProblemTop * sy),
                           static_cast<int>(kProblemWidth * sx),
                           static_cast<int>(kProblemHeight * sy));
    m_problem->hide();
}

QWidget* ShifterWindow::Control(int id) const {
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// ---- Controls ---------------------------------------------------------------

std::string ShifterWindow::GetText(int id) {
    QWidget* w = Control(id);
    QString text;
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        text = b->text();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        text = l->text();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        text = g->title();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        text = e->text();
    }
    return text.toStdString();
}

void ShifterWindow::SetText(int id, const std::string& text) {
    QWidget* w = Control(id);
    const QString t = QString::fromStdString(text);
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        b->setText(t);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(t);
    }
}

void ShifterWindow::Enable(int id, bool enabled) {
    if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

bool ShifterWindow::IsEnabled(int id) {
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
    const QRegion changed = TakeSurfaceChanges();
    if (changed.isEmpty()) return;
    m_repaintPending = true;
    update(changed);
}

QRegion ShifterWindow::TakeSurfaceChanges() {
    const int w = m_surface.Width(), h = m_surface.Height();
    if (m_shown.Width() != w || m_shown.Height() != h) {
        m_shown = m_surface;
        return QRegion(0, 0, w, h);
    }
    // Bands of rows, each reduced to the span of columns that changed in it.
    constexpr int kBand = 8;
    QRegion changed;
    for (int top = 0; top < h; top += kBand) {
        const int bottom = std::min(h, top + kBand);
        int left = w, right = -1;
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* now = m_surface.Data() + static_cast<std::size_t>(y) * w;
            std::uint32_t* shown = m_shown.Data() + static_cast<std::size_t>(y) * w;
            if (std::memcmp(now, shown, sizeof(std::uint32_t) * w) == 0) continue;
            int a = 0, b = w - 1;
            while (now[a] == shown[a]) ++a;
            while (now[b] == shown[b]) --b;
            left = std::min(left, a);
            right = std::max(right, b);
            std::copy(now + a, now + b + 1, shown + a);
        }
        if (right >= left) changed += QRect(left, top, right - left + 1, bottom - top);
    }
    return changed;
}

void ShifterWindow::SetHandCursor() {
    setCursor(Qt::PointingHandCursor);
    m_handCursor = true;
}

void ShifterWindow::SetTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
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
    const PixelRect r = EnlargedStepGroupRect(rect(group), rect(adjust), rect(reTest),
                                              FrameOffsetForDpi(m_options.dpiX, m_options.dpiY));
    group->setGeometry(r.left, r.top, r.Width(), r.Height());
}

QString ShifterWindow::LinkProblemText() const {
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void ShifterWindow::AfterDialogEvent() {
    if (!m_dlg) return;
    const QString problem = QString::fromStdString(m_dlg->m_strLinkProblem);
    if (problem.isEmpty()) {
        if (!m_problem->isHidden()) m_problem->hide();
    } else {
        if (m_problem->text() != problem) m_problem->setText(problem);
        if (m_problem->isHidden()) m_problem->show();
    }
}

// ---- events -------------------------------------------------------------------

void ShifterWindow::Click(int id) {
    if (!m_dlg || m_closed) return;
    if (id == res::id::kClose) {
        close();
        return;
    }
    if (!m_dlg->OnButtonClicked(id)) return;
    AfterDialogEvent();
}

void ShifterWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (isMinimized()) {
        const QPixmap icon = windowIcon().pixmap(32, 32);
        p.fillRect(rect(), palette().window());
        p.drawPixmap((width() - icon.width() + 1) / 2, (height() - icon.height() + 1) / 2, icon);
        return;
    }
    // Our own update after the dialog drew shows the surface as it is; an
    // expose from outside, or an invalidation, lets the dialog redraw first.
    const bool redraw = m_invalidated || !m_repaintPending;
    m_repaintPending = false;
    m_invalidated = false;
    if (redraw && m_dlg && !m_closed) {
        m_painting = true;
        m_dlg->OnPaint();
        m_painting = false;
    }
    // What the dialog changed outside the area being painted goes to the
    // screen with the next paint.
    const QRegion elsewhere = TakeSurfaceChanges() - event->region();
    if (!elsewhere.isEmpty()) {
        m_repaintPending = true;
        update(elsewhere);
    }
    const QImage image(reinterpret_cast<const uchar*>(m_surface.Data()), m_surface.Width(),
                       m_surface.Height(), m_surface.Width() * 4, QImage::Format_RGB32);
    for (const QRect& r : event->region()) p.drawImage(r, image, r);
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
    const QPoint pos = event->position().toPoint();
    m_dlg->OnMouseMove(MouseFlags(event), pos.x(), pos.y());
    AfterDialogEvent();
}

void ShifterWindow::mousePressEvent(QMouseEvent* event) {
    if (!m_dlg || m_closed || event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    m_dlg->OnLButtonDown(MouseFlags(event), pos.x(), pos.y());
    AfterDialogEvent();
}

void ShifterWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dlg || m_closed || event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    m_dlg->OnLButtonUp(MouseFlags(event), pos.x(), pos.y());
    AfterDialogEvent();
}

void ShifterWindow::closeEvent(QCloseEvent* event) {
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
        if (QWidget* f = QApplication::focusWidget()) {
            for (const auto& [id, w] : m_byId) {
                if (w == f) focused = id;
            }
        }
        if (m_dlg->PreTranslateKeyDown(k, focused)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korvex::qtwin
