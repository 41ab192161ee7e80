/*
 * Keeps one timer per id in a map, created on first use and owned by this object as its Qt parent;
 * stopped timers stay in the map for reuse.
 */
#include "desktop/qt_ports.h"

#include <thread>

namespace korvex::qtwin {

QtTimerHost::QtTimerHost(std::function<void(int)> onTimer, QObject* parent)
    : QObject(parent), m_onTimer(std::move(onTimer)) {}

void QtTimerHost::SetTimer(int id, std::uint32_t periodMs) {
    QTimer*& t = m_timers[id];
    if (!t) {
        t = new QTimer(this);
        // The 40 ms tick wants its period, not the coarse default slack.
        t->setTimerType(Qt::PreciseTimer);
        connect(t, &QTimer::timeout, this, [this, id] {
            if (m_onTimer) m_onTimer(id);
        });
    }
    // On a running timer this starts the wait anew with the given period.
    t->start(static_cast<int>(periodMs));
}

void QtTimerHost::KillTimer(int id) {
    auto it = m_timers.find(id);
    // The entry stays, so Interval still gives the last period and a later SetTimer needs no
    // second connection.
    if (it != m_timers.end()) it->second->stop();
}

void QtTimerHost::PostSetTimer(int id, std::uint32_t periodMs) {
    QMetaObject::invokeMethod(
        this, [this, id, periodMs] { SetTimer(id, periodMs); }, Qt::QueuedConnection);
}

bool QtTimerHost::Running(int id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int QtTimerHost::Interval(int id) const {
    auto it = m_timers.find(id);
    return it == m_timers.end() ? -1 : it->second->interval();
}

}  // namespace korvex::qtwin
