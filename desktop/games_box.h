#pragma once
// What games see, in the window: a small button beside the gain line (a
// strip no panel or control uses) that opens a box with the last Test
// step's gate table, or says once that games see no node of this shifter.
#include <QObject>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <functional>

#include "shell/game_view_state.h"

namespace korvex::qtwin {

class GamesBox final : public QObject {
    Q_OBJECT

public:
    // Placed on parent at the dialog's scale; hidden until there is a table
    // or a notice.
    GamesBox(QWidget* parent, double scaleX, double scaleY);
    // After each dialog event: follows what the dialog keeps (a new table,
    // the notice of a link without game nodes).
    void Update(const GameViewState& games);
    QPushButton* Button() const { return m_button; }
    // What the box shows now, in the user's language.
    QString Text() const { return m_text; }
    // By default a message box; tests take the text instead.
    void SetShow(std::function<void(const QString&)> show) { m_show = std::move(show); }

private:
    void Open();

    QPushButton* m_button;
    QString m_text;
    std::uint64_t m_revision = 0;
    std::function<void(const QString&)> m_show;
};

}  // namespace korvex::qtwin
