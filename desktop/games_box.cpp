/*
 * Follows the dialog's game view state with one button that is hidden while there is nothing to
 * tell. Update turns a new revision into m_text, which serves as the tooltip and as the content
 * Open shows on a click. Open passes the text to m_show if one is set, otherwise to a modal
 * message box.
 */
#include "desktop/games_box.h"

#include <QMessageBox>
#include <cmath>

#include "games/game_gate_check.h"
#include "i18n/translate.h"

namespace korvex::qtwin {

namespace {
// Right of the gain line, above the limits: free at every scale.
constexpr int kLeft = 160, kTop = 316, kWidth = 128, kHeight = 22;

// Rounds to the nearest pixel: 22 at scale 1.25 is 27.5 and becomes 28.
int Scaled(int v, double s) { return static_cast<int>(std::lround(v * s)); }
}  // namespace

GamesBox::GamesBox(QWidget* parent, double scaleX, double scaleY)
    : QObject(parent), m_button(new QPushButton(parent)) {
    m_button->setText(QString::fromUtf8(i18n::Tr(N_("What games see..."))));
    m_button->setAccessibleName(QString::fromUtf8(i18n::Tr(N_("What games see of the shifter"))));
    m_button->setAutoDefault(false);
    // Out of the Tab order: Tab belongs to the fine-tune lines.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setGeometry(Scaled(kLeft, scaleX), Scaled(kTop, scaleY), Scaled(kWidth, scaleX),
                          Scaled(kHeight, scaleY));
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, [this] { Open(); });
}

void GamesBox::Update(const GameViewState& games) {
    // m_revision starts at 0, so a state still at revision 0 changes nothing and the button stays
    // hidden.
    if (games.Revision() == m_revision) return;
    m_revision = games.Revision();
    const bool notice = games.NoNodes();
    const auto& table = games.Table();
    // The notice wins over a table, and the red warning colour below is then left out as well.
    if (notice) {
        m_text = QString::fromStdString(games.NoticeText());
    } else if (table) {
        m_text = QString::fromStdString(GameTableText(*table)).trimmed();
    }
    const bool warned = !notice && table && !table->warnings.empty();
    m_button->setStyleSheet(warned ? "QPushButton { color: #a00000; }" : QString());
    m_button->setToolTip(m_text);
    m_button->setVisible(notice || table);
}

void GamesBox::Open() {
    if (m_show) {
        m_show(m_text);
        return;
    }
    QMessageBox box(m_button->window());
    box.setWindowTitle(QString::fromUtf8(i18n::Tr(N_("What games see"))));
    // The nodes' names come from the device: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(m_text);
    box.exec();
}

}  // namespace korvex::qtwin
